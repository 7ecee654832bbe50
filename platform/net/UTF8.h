#pragma once

#include <string_view>

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF). Outside input is checked with this before it is read as text.
bool isValidUTF8(std::string_view text);
