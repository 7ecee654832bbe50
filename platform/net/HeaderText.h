#pragma once

// Small helpers for reading the text of HTTP headers and bodies, which arrive as bytes.

#include <cstdint>
#include <optional>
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

// A Host field value split into its name (lower-cased, brackets of an IPv6 address and one
// trailing dot removed) and its port (nullopt when none is given); nullopt when it is not of
// the form name[:port] with a decimal port, or when the name ends in more than one dot or holds
// a blank or a control character.
struct HostField {
    std::string name;
    std::optional<uint16_t> port;
};
std::optional<HostField> parseHostField(std::string_view value);
