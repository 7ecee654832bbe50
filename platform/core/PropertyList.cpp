/*
 * Sends every public parse, serialize and file call through a PlistTree, turning bytes into a tree
 * and then a Value, or a Value into a tree and then bytes. Both file readers fetch bytes from
 * FileSystem and share parseFileContents, which logs only when bytes were read but did not parse.
 */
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
    // The string's characters are viewed as bytes in place.
    return PlistTree::parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()).toValue();
}

Value::Data PropertyList::serialize(const Value& value, Format format)
{
    return PlistTree::fromValue(value).serialize(format);
}

namespace {

std::optional<Value> parseFileContents(const std::optional<Value::Data>& bytes)
{
    // No bytes (the FileSystem read failed) answers nullopt with no log line of its own.
    if (!bytes)
        return std::nullopt;
    auto value = PropertyList::parse(*bytes);
    if (!value)
        logLine("Cannot read a property list");
    return value;
}

}

std::optional<Value> PropertyList::readFile(const std::string& path)
{
    return parseFileContents(FileSystem::readFile(path));
}

std::optional<Value> PropertyList::readSharedFile(const std::string& path)
{
    return parseFileContents(FileSystem::readRegularFile(path, maximumSharedFileSize));
}

bool PropertyList::writeFile(const std::string& path, const Value& value, Format format)
{
    auto bytes = serialize(value, format);
    // An empty result is taken as failure, so writeAtomically is never called and any old file is
    // left alone.
    if (bytes.empty()) {
        logLine("Cannot write a property list");
        return false;
    }
    return FileSystem::writeAtomically(path, bytes);
}
