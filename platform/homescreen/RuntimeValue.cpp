/*
 * Implements the tagged value's accessors. Each one reads a single alternative of the variant and
 * answers null or nullopt for any other, and the scalar accessors delegate to the stored Value's
 * own conversions.
 */
#include "platform/homescreen/RuntimeValue.h"

#include "platform/homescreen/RuntimeObject.h"

RuntimeValue::RuntimeValue(ObjectRef object)
{
    // A null reference is nil, so isNil() has one meaning.
    if (object)
        m_storage = std::move(object);
}

RuntimeObject* RuntimeValue::object() const
{
    auto ref = std::get_if<ObjectRef>(&m_storage);
    return ref ? ref->get() : nullptr;
}

ObjectRef RuntimeValue::objectRef() const
{
    auto ref = std::get_if<ObjectRef>(&m_storage);
    return ref ? *ref : nullptr;
}

RuntimeValue::RuntimeValue(Value v)
{
    // A null Value is stored as the empty state, so isNil() is true for it, just as for a null
    // reference.
    if (!v.isNull())
        m_storage = std::move(v);
}

std::optional<bool> RuntimeValue::asBool() const
{
    auto value = asValue();
    return value ? value->asBool() : std::nullopt;
}

std::optional<int64_t> RuntimeValue::asInteger() const
{
    auto value = asValue();
    return value ? value->asInteger() : std::nullopt;
}

std::optional<double> RuntimeValue::asReal() const
{
    auto value = asValue();
    return value ? value->asReal() : std::nullopt;
}

const std::string* RuntimeValue::asString() const&
{
    auto value = asValue();
    return value ? value->asString() : nullptr;
}

std::optional<Size> RuntimeValue::asSize() const
{
    auto size = std::get_if<Size>(&m_storage);
    // Size is its own alternative rather than a Value, so a number never converts to a size.
    return size ? std::optional<Size>(*size) : std::nullopt;
}

std::string RuntimeValue::stringOrEmpty() const
{
    auto s = asString();
    return s ? *s : std::string();
}

const RuntimeValue& argumentAt(const Arguments& arguments, size_t index)
{
    static const RuntimeValue nil;
    // The reference points to a static nil, so it stays valid after the call even when the index
    // is out of range.
    return index < arguments.size() ? arguments[index] : nil;
}
