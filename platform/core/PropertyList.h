#pragma once

// Property lists (XML and binary) through libplist. Reading never trusts the input: a
// truncated, garbage or hostile file gives std::nullopt and a log line. Writing a file is
// whole and atomic (FileSystem::writeAtomically).

#include "platform/core/Value.h"

#include <optional>
#include <string>

class PropertyList {
public:
    enum class Format { Xml, Binary };

    // Parses either format (detected from the bytes).
    static std::optional<Value> parse(const Value::Data& bytes);
    static std::optional<Value> parse(const std::string& bytes);
    static Value::Data serialize(const Value& value, Format format);

    static std::optional<Value> readFile(const std::string& path);
    // Atomic; mode 0600. Answers false (and logs) on failure, leaving any old file whole.
    static bool writeFile(const std::string& path, const Value& value, Format format = Format::Xml);
};
