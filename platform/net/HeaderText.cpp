/*
 * Text helpers for header handling: ASCII-only trimming, case folding and comparison, splitting,
 * UTF-8 validation, and parsing of a Host value into a lowercased name and an optional port. No
 * function keeps state. The view that trimmedWhitespace returns points into the caller's text.
 */
#include "platform/net/HeaderText.h"

#include <algorithm>
#include <cctype>

std::string_view trimmedWhitespace(std::string_view text)
{
    // Only spaces and tabs are trimmed.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

namespace {

// Header names and the words compared here are ASCII; the C library's tolower would also
// consult the locale for every byte.
char foldedASCII(char c)
{
    // Setting bit 0x20 maps 'A' to 'Z' onto 'a' to 'z'; every other byte, non-ASCII ones included,
    // stays as it is.
    return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
}

}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldedASCII(a[i]) != foldedASCII(b[i]))
            return false;
    }
    return true;
}

std::string lowercasedASCII(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = foldedASCII(c);
    return lower;
}

std::vector<std::string> splitText(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        // Empty pieces are kept: "a,,b" gives "a", "", "b", and an empty text gives one empty
        // piece.
        pieces.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return pieces;
        start = end + 1;
    }
}

bool isValidUTF8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte's high bits give the sequence length; a stray continuation byte or a byte
        // from 0xF8 up gives 0 and fails.
        size_t length = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four.
        uint32_t codePoint = c & (0xff >> (length + 1));
        for (size_t k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3f);
        }
        static constexpr uint32_t kSmallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        // This refuses overlong forms (C0 80 decodes to 0, below 0x80), values past U+10FFFF and
        // UTF-16 surrogates.
        if (codePoint < kSmallest[length] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

std::optional<HostField> parseHostField(std::string_view value)
{
    std::string_view name = value;
    std::string_view port;
    bool hasPort = false;
    // "[::1]:8080" gives the name "::1" and port 8080; after ']' only a colon and a port are
    // allowed.
    if (name.starts_with('[')) {
        size_t close = name.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        std::string_view after = name.substr(close + 1);
        name = name.substr(1, close - 1);
        if (!after.empty()) {
            if (!after.starts_with(':'))
                return std::nullopt;
            port = after.substr(1);
            hasPort = true;
        }
    } else if (size_t colon = name.find(':'); colon != std::string_view::npos) {
        port = name.substr(colon + 1);
        // Without brackets the first colon splits, so a bare "::1" leaves an empty name, which is
        // refused further down.
        name = name.substr(0, colon);
        hasPort = true;
    }
    if (std::any_of(name.begin(), name.end(), [](char c) { return c == '[' || c == ']'; }))
        return std::nullopt;
    HostField field { lowercasedASCII(name), std::nullopt };
    // One trailing dot is the fully qualified form of the same name; a second one, a blank or
    // a control character makes no name at all.
    if (field.name.ends_with('.'))
        field.name.pop_back();
    if (field.name.empty() || field.name.ends_with('.'))
        return std::nullopt;
    if (std::any_of(field.name.begin(), field.name.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; }))
        return std::nullopt;
    if (hasPort) {
        // At most five digits, so the number cannot overflow before the range test: "99999" is
        // read, then refused as above 65535.
        if (port.empty() || port.size() > 5)
            return std::nullopt;
        uint32_t number = 0;
        for (char c : port) {
            if (c < '0' || c > '9')
                return std::nullopt;
            number = number * 10 + uint32_t(c - '0');
        }
        if (number > 65535)
            return std::nullopt;
        field.port = uint16_t(number);
    }
    return field;
}
