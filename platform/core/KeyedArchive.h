#pragma once

// The phone platform's keyed-archive format: a binary property list with "$archiver" =
// "NSKeyedArchiver", "$version" = 100000, "$top" naming the root objects by key, and
// "$objects" starting with "$null"; objects refer to each other by UID, collections carry a
// class dictionary ("$classname", "$classes") and "NS.objects" / "NS.keys".
//
// The archives this system writes hold plain values at the top level (strings, numbers,
// booleans, arrays, dictionaries, data, dates), so the archiver takes Values and the
// unarchiver gives Values back. The unarchiver accepts values stored inline or behind a UID
// and booleans stored as integers, and rejects cycles, dangling UIDs and wrong types with
// std::nullopt and a log line.

#include "platform/core/Value.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class KeyedArchiver {
public:
    // Top-level keys are written in the order they are encoded.
    void encode(const std::string& key, const Value& value);
    // The archive's bytes (binary property list).
    Value::Data finish() const;

private:
    std::vector<std::pair<std::string, Value>> m_top;
};

class KeyedUnarchiver {
public:
    // The decoded top-level objects by key, or nullopt when the bytes are no valid archive.
    static std::optional<Value::Dictionary> decode(const Value::Data& bytes);
};
