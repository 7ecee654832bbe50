#pragma once

// One choice of the sort-order sheet: its localized name and the direction its toggle shows.

#include <string>

class SortItem {
public:
    explicit SortItem(std::string name)
        : m_name(std::move(name))
    {
    }

    const std::string& name() const { return m_name; }
    bool isAscending() const { return m_ascending; }
    void setAscending(bool ascending) { m_ascending = ascending; }

private:
    std::string m_name;
    bool m_ascending { true };
};
