#pragma once

// Finds text regardless of case in the text as it stands. Both sides are compared under
// Unicode full case folding, but the answer is a range of the original text, so it can be cut
// out as it is: folding can change lengths ("ß" folds to "ss", "İ" to "i̇"), and a position
// found in a lower-cased copy would point at the wrong characters of the original. A match
// always covers whole characters of the original.

#include <cstddef>
#include <optional>
#include <string>

class CaseInsensitiveSearch {
public:
    // Byte offsets into UTF-8 text.
    struct Range {
        size_t location { 0 };
        size_t length { 0 };
        bool operator==(const Range&) const = default;
    };

    // The first occurrence of `pattern` in `text`; nullopt when there is none or the pattern
    // is empty. Bytes that are not UTF-8 match nothing but themselves as U+FFFD.
    static std::optional<Range> rangeOfString(const std::string& text, const std::string& pattern);
};
