#include "platform/core/PropertyList.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PlistTree.h"

std::optional<Value> PropertyList::parse(const Value::Data& bytes)
{
    return PlistTree::parse(bytes.data(), bytes.size()).toValue();
}

std::optional<Value> PropertyList::parse(const std::string& bytes)
{
    return PlistTree::parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()).toValue();
}

Value::Data PropertyList::serialize(const Value& value, Format format)
{
    return PlistTree::fromValue(value).serialize(format);
}

std::optional<Value> PropertyList::readFile(const std::string& path)
{
    auto bytes = FileSystem::readFile(path);
    if (!bytes)
        return std::nullopt;
    auto value = parse(*bytes);
    if (!value)
        logFormat("Cannot read the property list %@", path);
    return value;
}

bool PropertyList::writeFile(const std::string& path, const Value& value, Format format)
{
    auto bytes = serialize(value, format);
    if (bytes.empty()) {
        logFormat("Cannot write the property list %@", path);
        return false;
    }
    return FileSystem::writeAtomically(path, bytes);
}
