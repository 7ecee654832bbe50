#pragma once

// Property lists (XML and binary) through libplist. Reading never trusts the input: a
// truncated, garbage or hostile file gives std::nullopt and a log line. Before libplist sees
// the bytes, PropertyListScanner turns away nesting deeper than 512 levels, binary files
// whose shared objects would expand past a million nodes, and strings holding NUL; strings
// that are not valid UTF-8 are turned away after parsing. Writing a file is whole and atomic
// (FileSystem::writeAtomically).
//
// What the formats keep: XML dates keep whole seconds, binary dates microseconds; integers
// are signed 64-bit (libplist's unsigned values past INT64_MAX read as negative); dictionary
// keys come back sorted, as Value keeps them.

#include "platform/core/Value.h"

#include <optional>
#include <string>

class PropertyList {
public:
    enum class Format { Xml, Binary };

    // Parses either format (detected from the bytes).
    static std::optional<Value> parse(const Value::Data& bytes);
    static std::optional<Value> parse(const std::string& bytes);
    // Empty (and a log line) when the value holds a null, which property lists cannot store.
    static Value::Data serialize(const Value& value, Format format);

    static std::optional<Value> readFile(const std::string& path);
    // A list that another process may have put in a shared folder: read only when it is a
    // regular file of at most maximumSharedFileSize bytes, opened without following a link and
    // without waiting (a FIFO or a device there cannot stall the reader). Anything else, like
    // a missing file, is nil.
    static constexpr size_t maximumSharedFileSize = 256 * 1024;
    static std::optional<Value> readSharedFile(const std::string& path);
    // Atomic; mode 0600. Answers false (and logs) on failure, leaving any old file whole.
    static bool writeFile(const std::string& path, const Value& value, Format format = Format::Xml);
};
