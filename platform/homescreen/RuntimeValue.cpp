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

std::optional<bool> RuntimeValue::asBool() const
{
    if (auto b = std::get_if<bool>(&m_storage))
        return *b;
    if (auto i = std::get_if<int64_t>(&m_storage))
        return *i != 0;
    return std::nullopt;
}

std::optional<int64_t> RuntimeValue::asInteger() const
{
    if (auto i = std::get_if<int64_t>(&m_storage))
        return *i;
    if (auto b = std::get_if<bool>(&m_storage))
        return *b ? 1 : 0;
    return std::nullopt;
}

std::optional<double> RuntimeValue::asReal() const
{
    if (auto d = std::get_if<double>(&m_storage))
        return *d;
    if (auto i = std::get_if<int64_t>(&m_storage))
        return double(*i);
    return std::nullopt;
}

std::optional<Size> RuntimeValue::asSize() const
{
    auto size = std::get_if<Size>(&m_storage);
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
    return index < arguments.size() ? arguments[index] : nil;
}
