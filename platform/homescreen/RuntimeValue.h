#pragma once

// RuntimeValue is what travels through the home screen's object runtime: a message's
// arguments and answer and an instance variable's contents. It stands for the original's
// `id` and the plain C values its methods took (BOOL, integers, CGSize), plus the few
// payload types the stand-in keeps inside objects (an image's pixels, a list of objects).
// nil is the empty value or a null object reference; every accessor answers null/nullopt on
// another type, so a method handed the wrong thing sees nil, never a crash.

#include "platform/core/Value.h"

#include <QImage>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class RuntimeObject;
using ObjectRef = std::shared_ptr<RuntimeObject>;
using ObjectList = std::vector<ObjectRef>;

// A size in points, as the original's CGSize.
struct Size {
    double width { 0 };
    double height { 0 };
    bool operator==(const Size&) const = default;
};

class RuntimeValue {
public:
    RuntimeValue() = default;
    RuntimeValue(std::nullptr_t) { }
    RuntimeValue(ObjectRef object);
    // Plain values (BOOL, numbers, strings, property-list collections) are kept as a Value.
    RuntimeValue(bool b) : m_storage(Value(b)) { }
    RuntimeValue(int i) : m_storage(Value(i)) { }
    RuntimeValue(int64_t i) : m_storage(Value(i)) { }
    RuntimeValue(double d) : m_storage(Value(d)) { }
    RuntimeValue(const char* s) : m_storage(Value(s)) { }
    RuntimeValue(std::string s) : m_storage(Value(std::move(s))) { }
    RuntimeValue(Value v);
    RuntimeValue(Size s) : m_storage(s) { }
    RuntimeValue(QImage image) : m_storage(std::move(image)) { }
    RuntimeValue(ObjectList list) : m_storage(std::move(list)) { }

    bool isNil() const { return std::holds_alternative<std::monostate>(m_storage); }

    // The object, or null for nil and for values of another type.
    RuntimeObject* object() const;
    ObjectRef objectRef() const;
    std::optional<bool> asBool() const;
    std::optional<int64_t> asInteger() const;
    std::optional<double> asReal() const;
    std::optional<Size> asSize() const;
    // Pointers into the value: only on a value that outlives their use, never on the
    // temporary a send answers (store the answer first).
    const std::string* asString() const&;
    const Value* asValue() const& { return std::get_if<Value>(&m_storage); }
    const QImage* asImage() const& { return std::get_if<QImage>(&m_storage); }
    const ObjectList* asObjectList() const& { return std::get_if<ObjectList>(&m_storage); }
    ObjectList* asObjectList() & { return std::get_if<ObjectList>(&m_storage); }
    const std::string* asString() const&& = delete;
    const Value* asValue() const&& = delete;
    const QImage* asImage() const&& = delete;
    const ObjectList* asObjectList() const&& = delete;

    // The string, or "" for nil and other types: for places where nil and empty mean the same.
    std::string stringOrEmpty() const;

private:
    std::variant<std::monostate, ObjectRef, Value, Size, QImage, ObjectList> m_storage;
};

using Arguments = std::vector<RuntimeValue>;

// The argument at `index`, or nil when the sender passed fewer: a method that takes more
// arguments than it was given sees nil for the rest, and one that takes fewer ignores them.
const RuntimeValue& argumentAt(const Arguments& arguments, size_t index);
