#pragma once

// The application's user defaults: small named values kept in one property list,
// Library/Preferences/UserDefaults.plist, read on first use and written whole (atomically) on
// every change. A damaged file reads as empty and is replaced at the next change.
//
// Main thread only.

#include "platform/core/Value.h"

#include <optional>
#include <string>

class UserDefaults {
public:
    static UserDefaults& standardUserDefaults();

    // Null when the key is unset.
    Value objectForKey(const std::string& key);
    void setObjectForKey(const std::string& key, const Value& value);
    void removeObjectForKey(const std::string& key);

    // Typed reads; a missing or mistyped value gives the fallback.
    std::string stringForKey(const std::string& key, const std::string& fallback = {});
    int64_t integerForKey(const std::string& key, int64_t fallback = 0);
    bool boolForKey(const std::string& key, bool fallback = false);

    // The file behind the defaults; follows Paths (tests point the home elsewhere).
    static std::string path();

private:
    Value& values();

    Value m_values;
    std::string m_loadedFrom;
};
