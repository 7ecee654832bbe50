#pragma once

// The alphabetical sections of the application choosers: each app-list entry is filed under
// the first character of its display name, upper-cased, when that is an upper-case letter of
// any script, and under "#" otherwise (digits, signs, a missing or empty name). Letter titles
// are sorted by the localized comparison without regard to case, so an accented capital gets
// a section of its own among the letters; "#" comes last. Entries keep their order within a
// section.

#include "platform/core/Value.h"

#include <map>
#include <string>
#include <vector>

class AppNameIndex {
public:
    static constexpr const char* otherTitle = "#";

    // Files the entries; call titles() once all are in.
    void add(const Value& entry);
    // The section titles in display order.
    std::vector<std::string> titles() const;
    const std::map<std::string, Value::Array>& sections() const { return m_sections; }

    // The title an entry's display name files under.
    static std::string sectionTitleFor(const std::string& displayName);

private:
    std::map<std::string, Value::Array> m_sections;
};
