/*
 * Implements the checked conversions and dictionary helpers behind Value. Bool and integer convert
 * both ways and integers widen to real, but a real never narrows to an integer. find, then the
 * typed accessor, then the fallback: any missing or mistyped step gives the fallback. description
 * recurses through arrays and dictionaries.
 */
#include "platform/core/Value.h"

#include <cstdio>

std::optional<bool> Value::asBool() const
{
    if (auto b = std::get_if<bool>(&m_storage))
        return *b;
    // Any nonzero integer reads as true, so 2 gives true and 0 false.
    if (auto i = std::get_if<int64_t>(&m_storage))
        return *i != 0;
    return std::nullopt;
}

std::optional<int64_t> Value::asInteger() const
{
    if (auto i = std::get_if<int64_t>(&m_storage))
        return *i;
    if (auto b = std::get_if<bool>(&m_storage))
        return *b ? 1 : 0;
    return std::nullopt;
}

std::optional<double> Value::asReal() const
{
    if (auto d = std::get_if<double>(&m_storage))
        return *d;
    // An integer widens, so 3 reads as 3.0; a bool gives nullopt here.
    if (auto i = std::get_if<int64_t>(&m_storage))
        return double(*i);
    return std::nullopt;
}

const Value* Value::find(const std::string& key) const
{
    auto dict = asDictionary();
    if (!dict)
        return nullptr;
    auto it = dict->find(key);
    return it == dict->end() ? nullptr : &it->second;
}

std::string Value::stringFor(const std::string& key, const std::string& fallback) const
{
    auto v = find(key);
    auto s = v ? v->asString() : nullptr;
    return s ? *s : fallback;
}

int64_t Value::integerFor(const std::string& key, int64_t fallback) const
{
    auto v = find(key);
    auto i = v ? v->asInteger() : std::nullopt;
    return i ? *i : fallback;
}

bool Value::boolFor(const std::string& key, bool fallback) const
{
    auto v = find(key);
    auto b = v ? v->asBool() : std::nullopt;
    return b ? *b : fallback;
}

void Value::set(const std::string& key, Value value)
{
    // A value of another type is replaced, its content dropped: a string becomes the one-member
    // dictionary {key: value}.
    if (!isDictionary())
        m_storage = Dictionary {};
    (*asDictionary())[key] = std::move(value);
}

std::string Value::description() const
{
    switch (type()) {
    case Type::Null:
        return "null";
    case Type::Bool:
        return *asBool() ? "true" : "false";
    case Type::Integer:
        return std::to_string(*asInteger());
    case Type::Real: {
        char buf[64];
        // %g keeps six significant digits, so 1234567.0 prints as 1.23457e+06.
        std::snprintf(buf, sizeof buf, "%g", *asReal());
        return buf;
    }
    // Built by appending: GCC 12 warns falsely on a literal + temporary string when optimising.
    case Type::String:
        return std::string("\"").append(*asString()).append("\"");
    case Type::Data:
        return std::string("<").append(std::to_string(asData()->size())).append(" bytes>");
    case Type::Date:
        return std::string("date(").append(std::to_string(asDate()->secondsSinceReferenceDate)).append(")");
    case Type::Uid:
        return std::string("uid(").append(std::to_string(asUid()->value)).append(")");
    case Type::Array: {
        std::string out = "[";
        for (auto& v : *asArray())
            out += (out.size() > 1 ? ", " : "") + v.description();
        return out + "]";
    }
    case Type::Dictionary: {
        std::string out = "{";
        // Members print in std::map key order, sorted by key.
        for (auto& [k, v] : *asDictionary())
            out += (out.size() > 1 ? ", " : "") + k + ": " + v.description();
        return out + "}";
    }
    }
    return {};
}
