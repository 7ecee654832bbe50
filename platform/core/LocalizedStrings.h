#pragma once

// Localized texts. The English string table lives in Resources/strings/*.strings (the phone's
// "key" = "value"; format, merged in name order). A key missing from the table shows as the
// key itself, as the original's lookups with an empty default did.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

std::string localizedString(const std::string& key);

class LocalizedStrings {
public:
    // Tests: reload from the current resources folder (after Paths::setResourcesDirectory).
    static void reload();
    // Parses one table's text; exposed for tests and the fuzz target.
    static bool parseInto(const std::string& text, std::map<std::string, std::string>& table);
    // Keys that two tables define with different texts (the later table's text is shown).
    static std::vector<std::string> conflictingKeys();
    // Moves on each time the table is (re)loaded: texts looked up and kept under an older
    // value may have changed.
    static uint64_t generation();
};
