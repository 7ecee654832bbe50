#pragma once

// Value is the dynamically typed value of the platform layer: what a property list holds,
// what a notification's user info and a message-centre message carry. Reading outside input
// goes through the checked accessors (asString(), asDictionary(), find()), which answer
// null/nullopt on a wrong type instead of throwing, so a hostile file can never crash a reader.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class Value {
public:
    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value>;
    using Data = std::vector<uint8_t>;
    // Seconds since 2001-01-01 00:00:00 UTC, as property lists store dates.
    struct Date {
        double secondsSinceReferenceDate { 0 };
        bool operator==(const Date&) const = default;
    };
    // Object references inside a keyed archive.
    struct Uid {
        uint64_t value { 0 };
        bool operator==(const Uid&) const = default;
    };

    enum class Type { Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary, Uid };

    Value() = default;
    Value(std::nullptr_t) { }
    Value(bool b) : m_storage(b) { }
    Value(int i) : m_storage(int64_t(i)) { }
    Value(unsigned i) : m_storage(int64_t(i)) { }
    Value(long i) : m_storage(int64_t(i)) { }
    Value(long long i) : m_storage(int64_t(i)) { }
    Value(unsigned long i) : m_storage(int64_t(i)) { }
    Value(unsigned long long i) : m_storage(int64_t(i)) { }
    Value(double d) : m_storage(d) { }
    Value(const char* s) : m_storage(std::string(s)) { }
    Value(std::string s) : m_storage(std::move(s)) { }
    Value(std::string_view s) : m_storage(std::string(s)) { }
    Value(Data d) : m_storage(std::move(d)) { }
    Value(Date d) : m_storage(d) { }
    Value(Array a) : m_storage(std::move(a)) { }
    Value(Dictionary d) : m_storage(std::move(d)) { }
    Value(Uid u) : m_storage(u) { }

    Type type() const { return static_cast<Type>(m_storage.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isUid() const { return type() == Type::Uid; }

    // Checked reads: null/nullopt when the value has another type.
    std::optional<bool> asBool() const;
    // Integers; a bool reads as 0/1 (archives store booleans either way). Reals do not convert.
    std::optional<int64_t> asInteger() const;
    // Reals; integers convert.
    std::optional<double> asReal() const;
    const std::string* asString() const { return std::get_if<std::string>(&m_storage); }
    const Data* asData() const { return std::get_if<Data>(&m_storage); }
    const Date* asDate() const { return std::get_if<Date>(&m_storage); }
    const Array* asArray() const { return std::get_if<Array>(&m_storage); }
    const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&m_storage); }
    const Uid* asUid() const { return std::get_if<Uid>(&m_storage); }
    Array* asArray() { return std::get_if<Array>(&m_storage); }
    Dictionary* asDictionary() { return std::get_if<Dictionary>(&m_storage); }

    // Dictionary member, or null when this is no dictionary or has no such key.
    const Value* find(const std::string& key) const;
    // Convenience for well-formed values of our own making; a missing or mistyped member
    // gives the fallback.
    std::string stringFor(const std::string& key, const std::string& fallback = {}) const;
    int64_t integerFor(const std::string& key, int64_t fallback = 0) const;
    bool boolFor(const std::string& key, bool fallback = false) const;

    // Makes this a dictionary (if it is not one) and sets key.
    void set(const std::string& key, Value value);

    bool operator==(const Value&) const = default;

    // Short human-readable form for logs and test diagnostics.
    std::string description() const;

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, Data, Date, Array, Dictionary, Uid> m_storage;
};
