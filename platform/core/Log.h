#pragma once

// The log: plain text lines on standard error, without levels, as the original wrote them.
// Never log a tap code, a reset code, file contents or a request body.

#include "platform/core/StringFormat.h"

#include <string_view>

void logLine(std::string_view line);

// printf-style with %@ for strings (see StringFormat.h).
template<typename... Args>
void logFormat(std::string_view format, const Args&... args)
{
    logLine(formatString(format, args...));
}
