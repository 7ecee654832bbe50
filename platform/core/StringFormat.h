#pragma once

// printf-style formatting with the forms the original's format strings use: %@ (any string),
// %s, %d %i %u %ld %lu %lld %llu %x %X, %f with width and precision, %c, %%, and positional
// arguments %1$@. Missing arguments format as empty, extra ones are ignored: formats can come
// from the string table, so a bad one never crashes.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

using FormatArgument = std::variant<std::string, int64_t, uint64_t, double>;

std::string formatArguments(std::string_view format, const std::vector<FormatArgument>& arguments);

namespace detail {
inline FormatArgument toFormatArgument(const std::string& s) { return s; }
inline FormatArgument toFormatArgument(std::string_view s) { return std::string(s); }
inline FormatArgument toFormatArgument(const char* s) { return std::string(s ? s : "(null)"); }
inline FormatArgument toFormatArgument(double d) { return d; }
inline FormatArgument toFormatArgument(float d) { return double(d); }
inline FormatArgument toFormatArgument(bool b) { return int64_t(b); }
template<typename T>
    requires std::is_integral_v<T> && std::is_signed_v<T>
FormatArgument toFormatArgument(T i) { return int64_t(i); }
template<typename T>
    requires std::is_integral_v<T> && std::is_unsigned_v<T> && (!std::is_same_v<T, bool>)
FormatArgument toFormatArgument(T i) { return uint64_t(i); }
}

template<typename... Args>
std::string formatString(std::string_view format, const Args&... args)
{
    return formatArguments(format, { detail::toFormatArgument(args)... });
}
