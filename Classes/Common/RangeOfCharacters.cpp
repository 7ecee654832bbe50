/*
 * Decodes the UTF-8 string into code points once, then scans those code points for a run of
 * characters from the set, so every overload counts locations and lengths in characters.
 * substringFromSet maps the run back to bytes through the start offsets recorded during decoding.
 */
#include "Classes/Common/RangeOfCharacters.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <vector>

namespace {

// Code points and the byte offset where each starts (plus the end offset).
struct DecodedString {
    std::vector<char32_t> characters;
    std::vector<size_t> offsets;
};

// U8_NEXT moves index past one code point, or past the bytes of a malformed sequence, and gives a
// negative value for the latter; that becomes U+FFFD, so each character keeps its own offset
// entry.
DecodedString decode(const std::string& string)
{
    DecodedString decoded;
    const auto* bytes = reinterpret_cast<const uint8_t*>(string.data());
    int32_t length = int32_t(string.size());
    int32_t index = 0;
    while (index < length) {
        decoded.offsets.push_back(size_t(index));
        UChar32 character;
        U8_NEXT(bytes, index, length, character);
        decoded.characters.push_back(character < 0 ? char32_t(0xFFFD) : char32_t(character));
    }
    // The extra entry, the byte length, lets offsets[i + 1] end character i, the last one
    // included.
    decoded.offsets.push_back(string.size());
    return decoded;
}

CharacterRange findRun(const std::vector<char32_t>& characters, const RangeOfCharacters::CharacterSet& set,
    unsigned options, CharacterRange range)
{
    // Clamps the range to the characters: a location past the end becomes the end, and the length
    // is cut to what remains, so a NotFound length means to the end. E.g. 5 characters and {3,
    // NotFound} give begin 3, end 5.
    size_t begin = std::min(range.location, characters.size());
    size_t end = begin + std::min(range.length, characters.size() - begin);
    // An empty span or an empty std::function gives the default range, which is not found.
    if (begin == end || !set)
        return {};
    bool backwards = options & RangeOfCharacters::BackwardsSearch;
    bool anchored = options & RangeOfCharacters::AnchoredSearch;
    if (!backwards) {
        size_t start = begin;
        if (anchored) {
            // Anchored forward, the run must start at begin itself.
            if (!set(characters[start]))
                return {};
        } else {
            while (start < end && !set(characters[start]))
                ++start;
            if (start == end)
                return {};
        }
        size_t stop = start;
        // The run extends to the first character outside the set or to the span's end.
        while (stop < end && set(characters[stop]))
            ++stop;
        return { start, stop - start };
    }
    // Backwards, the run found is the last one in the span; anchored, it must end at the span's
    // end. E.g. "IMG_12" with digits: last stays 6, first moves back to 4, giving {4, 2}.
    size_t last = end; // one past the run's last character
    if (anchored) {
        if (!set(characters[last - 1]))
            return {};
    } else {
        while (last > begin && !set(characters[last - 1]))
            --last;
        if (last == begin)
            return {};
    }
    size_t first = last;
    while (first > begin && set(characters[first - 1]))
        --first;
    return { first, last - first };
}

}

RangeOfCharacters::CharacterSet RangeOfCharacters::decimalDigitCharacterSet()
{
    return [](char32_t character) { return u_isdigit(UChar32(character)) != 0; };
}

CharacterRange RangeOfCharacters::rangeOfCharactersFromSet(const std::string& string, const CharacterSet& set,
    unsigned options)
{
    return rangeOfCharactersFromSet(string, set, options, { 0, CharacterRange::NotFound });
}

CharacterRange RangeOfCharacters::rangeOfCharactersFromSet(const std::string& string, const CharacterSet& set,
    unsigned options, CharacterRange range)
{
    return findRun(decode(string).characters, set, options, range);
}

std::optional<std::string> RangeOfCharacters::substringFromSet(const std::string& string, const CharacterSet& set,
    unsigned options)
{
    return substringFromSet(string, set, options, { 0, CharacterRange::NotFound });
}

std::optional<std::string> RangeOfCharacters::substringFromSet(const std::string& string, const CharacterSet& set,
    unsigned options, CharacterRange range)
{
    DecodedString decoded = decode(string);
    CharacterRange run = findRun(decoded.characters, set, options, range);
    if (!run.found())
        return std::nullopt;
    size_t from = decoded.offsets[run.location];
    // location + length never passes characters.size(), which the trailing offset entry makes a
    // valid index.
    size_t to = decoded.offsets[run.location + run.length];
    return string.substr(from, to - from);
}
