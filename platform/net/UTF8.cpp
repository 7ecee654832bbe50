#include "platform/net/UTF8.h"

#include <cstdint>

// Walks the bytes one sequence at a time: an ASCII byte passes alone, a lead byte gives the length
// of its sequence, each following byte must be a continuation byte, and the decoded code point
// must fit its length.
bool isValidUTF8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Lead bytes 110xxxxx, 1110xxxx and 11110xxx start sequences of 2, 3 and 4 bytes; a stray
        // continuation byte or a byte from 0xF8 up gives 0 and fails.
        size_t length = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        uint32_t codePoint = c & (0xff >> (length + 1));
        for (size_t k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3f);
        }
        // The smallest code point each length may carry: C3 A9 decodes to U+00E9 and passes, while
        // C0 80 decodes to 0, below 0x80, and is refused as overlong.
        static constexpr uint32_t kSmallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (codePoint < kSmallest[length] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}
