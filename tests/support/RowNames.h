#pragma once

// Names the rows of a table-driven test after the row's own `name`, so a failure reads
// "Frames/NamedFontTest.textsFit.../browser_bottom_tip" instead of a bare index. GoogleTest
// allows only letters, digits and underscores in those names.

#include <cctype>
#include <string>

struct RowNames {
    template<typename Info>
    std::string operator()(const Info& info) const
    {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    }
};
