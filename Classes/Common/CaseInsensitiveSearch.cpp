#include "Classes/Common/CaseInsensitiveSearch.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <vector>

namespace {

// The text folded, with for each folded code unit the character of the original it came from
// and whether it starts that character's folding.
struct FoldedText {
    icu::UnicodeString folded;
    std::vector<size_t> characterOfUnit;
    std::vector<bool> startsCharacter;
    std::vector<size_t> byteOffsetOfCharacter; // one more entry: the end of the text
};

FoldedText fold(const std::string& text)
{
    FoldedText result;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = int32_t(text.size());
    int32_t offset = 0;
    while (offset < length) {
        result.byteOffsetOfCharacter.push_back(size_t(offset));
        UChar32 c;
        U8_NEXT(bytes, offset, length, c);
        if (c < 0)
            c = 0xFFFD;
        icu::UnicodeString character(c);
        character.foldCase(U_FOLD_CASE_DEFAULT);
        for (int32_t unit = 0; unit < character.length(); ++unit) {
            result.characterOfUnit.push_back(result.byteOffsetOfCharacter.size() - 1);
            result.startsCharacter.push_back(unit == 0);
        }
        result.folded.append(character);
    }
    result.byteOffsetOfCharacter.push_back(text.size());
    return result;
}

}

std::optional<CaseInsensitiveSearch::Range> CaseInsensitiveSearch::rangeOfString(const std::string& text,
    const std::string& pattern)
{
    if (pattern.empty() || text.empty())
        return std::nullopt;
    FoldedText haystack = fold(text);
    icu::UnicodeString needle = fold(pattern).folded;
    const int32_t needleLength = needle.length();
    const int32_t haystackLength = haystack.folded.length();
    for (int32_t start = haystack.folded.indexOf(needle); start >= 0; start = haystack.folded.indexOf(needle, start + 1)) {
        int32_t end = start + needleLength;
        // Only whole characters of the original count: half of a folded "ß" is not an "s".
        if (!haystack.startsCharacter[size_t(start)] || (end < haystackLength && !haystack.startsCharacter[size_t(end)]))
            continue;
        size_t firstCharacter = haystack.characterOfUnit[size_t(start)];
        size_t afterLastCharacter = haystack.characterOfUnit[size_t(end - 1)] + 1;
        size_t from = haystack.byteOffsetOfCharacter[firstCharacter];
        return Range { from, haystack.byteOffsetOfCharacter[afterLastCharacter] - from };
    }
    return std::nullopt;
}
