#pragma once

// Small helpers for reading the text of HTTP headers and bodies, which arrive as bytes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The bytes as characters, without copying.
inline std::string_view asText(std::span<const uint8_t> bytes)
{
    return { reinterpret_cast<const char*>(bytes.data()), bytes.size() };
}

// Without the spaces and tabs around it.
std::string_view trimmedWhitespace(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
std::string lowercasedASCII(std::string_view text);
// The pieces between separators (an empty text is one empty piece).
std::vector<std::string> splitText(std::string_view text, char separator);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF). Outside input is checked with this before it is read as text.
bool isValidUTF8(std::string_view text);
