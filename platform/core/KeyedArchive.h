#pragma once

// The phone platform's keyed-archive format: a binary property list with "$archiver" =
// "NSKeyedArchiver", "$version" = 100000, "$top" naming the root objects by key, and
// "$objects" starting with "$null"; objects refer to each other by UID, collections carry a
// class dictionary ("$classname", "$classes") and "NS.objects" / "NS.keys".
//
// The archives this system writes hold plain values at the top level (strings, numbers,
// booleans, arrays, dictionaries, data, dates), so the archiver takes Values and the
// unarchiver gives Values back. The unarchiver accepts values stored inline or behind a UID
// (also in the XML form {"CF$UID": n}), NSString/NSData objects wrapping their value
// ("NS.string", "NS.data"), and booleans stored as integers (they read as integers; Value's
// asBool() takes either). It rejects cycles, dangling UIDs, unknown classes, wrong types,
// nesting deeper than 128 levels and archives expanding past a quarter of a million values
// with std::nullopt and a log line. A nil top-level object (UID 0) decodes as a null Value.

#include "platform/core/Value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class KeyedArchiver {
public:
    // Top-level keys are written in the order they are encoded (libplist keeps a dictionary's
    // insertion order in its binary output); encoding a key again replaces its value in place.
    // A null value is archived as nil.
    void encode(const std::string& key, const Value& value);
    // The archive's bytes (binary property list).
    Value::Data finish() const;

private:
    std::vector<std::pair<std::string, Value>> m_top;
};

class KeyedUnarchiver {
public:
    // The decoded top-level objects by key, or nullopt when the bytes are no valid archive.
    static std::optional<Value::Dictionary> decode(std::span<const uint8_t> bytes);
    // The same answer as decode() for binary archives whose top-level values are all numbers
    // or booleans (stored inline or behind a UID) or nil, read straight off the bytes: the
    // small archives kept beside every vault file cost a fraction of a full decode this way.
    // Nullopt, without a log line, for any other archive, including a damaged one; decode()
    // then gives the answer.
    static std::optional<Value::Dictionary> decodeNumbers(std::span<const uint8_t> bytes);
};
