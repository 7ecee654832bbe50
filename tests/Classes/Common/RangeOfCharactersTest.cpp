/*
 * Tests RangeOfCharacters searches over the decimal digit set with the forward, backward and
 * anchored options, as substrings and as character ranges, with and without a search range.
 */
#include "Classes/Common/RangeOfCharacters.h"

#include <gtest/gtest.h>

namespace {

// Backwards and anchored together: the run must end at the very end of the text.
constexpr unsigned trailing = RangeOfCharacters::BackwardsSearch | RangeOfCharacters::AnchoredSearch;

TEST(RangeOfCharacters, findsRunsOfDigits)
{
    const auto digits = RangeOfCharacters::decimalDigitCharacterSet();
    // Anchored forwards needs the match at the start, while backwards without anchoring finds the
    // last run even before other characters. Digits of other scripts count as digits.
    const struct {
        const char* label;
        const char* text;
        unsigned options;
        std::optional<std::string> run;
    } cases[] = {
        { "trailing number", "IMG_12", trailing, "12" },
        { "no trailing number", "IMG_", trailing, std::nullopt },
        { "empty string", "", trailing, std::nullopt },
        { "digits not at the end, anchored", "IMG_12a", trailing, std::nullopt },
        { "digits not at the end, backwards", "IMG_12a", RangeOfCharacters::BackwardsSearch, "12" },
        { "last run backwards", "a1b22c", RangeOfCharacters::BackwardsSearch, "22" },
        { "first run forwards", "a1b22c", 0, "1" },
        { "anchored forwards needs a digit first", "a1", RangeOfCharacters::AnchoredSearch, std::nullopt },
        { "anchored forwards", "12ab", RangeOfCharacters::AnchoredSearch, "12" },
        { "whole string", "2024", trailing, "2024" },
        { "other scripts' digits count", "IMG_\u0663\u0664", trailing, "\u0663\u0664" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RangeOfCharacters::substringFromSet(c.text, digits, c.options), c.run) << c.label;
}

TEST(RangeOfCharacters, rangesCountCharactersNotBytes)
{
    const auto digits = RangeOfCharacters::decimalDigitCharacterSet();
    // The leading letter counts as one character, so the 7 sits at index 4 with length 1.
    EXPECT_EQ(RangeOfCharacters::rangeOfCharactersFromSet("Åsa_7", digits, trailing), (CharacterRange { 4, 1 }));
    EXPECT_FALSE(RangeOfCharacters::rangeOfCharactersFromSet("abc", digits).found());
    // A search range limits the scan; an empty or out-of-bounds one finds nothing.
    EXPECT_EQ(RangeOfCharacters::substringFromSet("12ab34", digits, trailing, { 0, 2 }), "12");
    // An empty range at location 1 and a range starting at 9 in a two-character string both find
    // nothing.
    EXPECT_FALSE(RangeOfCharacters::rangeOfCharactersFromSet("12", digits, 0, { 1, 0 }).found());
    EXPECT_FALSE(RangeOfCharacters::rangeOfCharactersFromSet("12", digits, 0, { 9, 3 }).found());
}

}
