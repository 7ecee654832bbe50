/*
 * Checks CaseInsensitiveSearch::rangeOfString against a table whose expected ranges are byte
 * offset and length in the original UTF-8 text, or nullopt for no match.
 */
#include "Classes/Common/CaseInsensitiveSearch.h"

#include <gtest/gtest.h>

namespace {

using Range = CaseInsensitiveSearch::Range;

TEST(CaseInsensitiveSearch, findsWholeCharactersOfTheOriginalText)
{
    struct Row {
        const char* name;
        std::string text;
        std::string pattern;
        std::optional<Range> expected;
    };
    for (const Row& row : {
             // "Buy MILK" matches at byte 4; "Straße" is 7 bytes because ß takes two, İ takes two
             // so "code" starts at 10, and splitting a literal after its \x escapes stops the
             // following hex letters from joining them.
             Row { "another case", "Buy MILK", "milk", Range { 4, 4 } },
             Row { "inside a longer word", "xxAbCdyy", "ABCD", Range { 2, 4 } },
             Row { "the first of two", "abc ABC", "ABC", Range { 0, 3 } },
             Row { "absent", "notes", "code", std::nullopt },
             Row { "an empty pattern", "notes", "", std::nullopt },
             Row { "empty text", "", "code", std::nullopt },
             Row { "a sharp s against a double s", "Straße", "STRASSE", Range { 0, 7 } },
             Row { "half of a sharp s is no s", "ßx", "sx", std::nullopt },
             Row { "a dotted capital I before the match", "İstanbul code", "CODE", Range { 10, 4 } },
             Row { "final and medial sigma", "ΟΔΟΣ", "οδος", Range { 0, 8 } },
             Row { "a broken byte before the match", "\xff" "abc", "ABC", Range { 1, 3 } },
             Row { "a character outside the basic plane", "\xF0\x9F\x98\x80" "Code", "code", Range { 4, 4 } },
         }) {
        EXPECT_EQ(CaseInsensitiveSearch::rangeOfString(row.text, row.pattern), row.expected) << row.name;
    }
}

}
