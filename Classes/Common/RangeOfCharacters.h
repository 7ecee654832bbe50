#pragma once

// Finds a run of characters from a set in a string, scanning forward or backward, optionally
// anchored at the start of the scan: the browser takes a name's trailing number with the
// decimal digits, backwards and anchored. Strings are UTF-8; locations and lengths count
// characters (code points), not bytes.

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>

struct CharacterRange {
    static constexpr size_t NotFound = std::numeric_limits<size_t>::max();
    size_t location { NotFound };
    size_t length { 0 };
    bool found() const { return location != NotFound; }
    bool operator==(const CharacterRange&) const = default;
};

class RangeOfCharacters {
public:
    using CharacterSet = std::function<bool(char32_t)>;
    enum Options : unsigned {
        BackwardsSearch = 4,
        AnchoredSearch = 8,
    };

    // Unicode decimal digits (category Nd).
    static CharacterSet decimalDigitCharacterSet();

    static CharacterRange rangeOfCharactersFromSet(const std::string& string, const CharacterSet& set,
        unsigned options = 0);
    // `range` is clamped to the string.
    static CharacterRange rangeOfCharactersFromSet(const std::string& string, const CharacterSet& set,
        unsigned options, CharacterRange range);

    // The run's text; nullopt when there is none.
    static std::optional<std::string> substringFromSet(const std::string& string, const CharacterSet& set,
        unsigned options = 0);
    static std::optional<std::string> substringFromSet(const std::string& string, const CharacterSet& set,
        unsigned options, CharacterRange range);
};
