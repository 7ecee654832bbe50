/*
 * Expands a printf-style format with a vector of variant arguments. Each directive is taken apart
 * by hand into position, flags, width, precision, length letters and conversion, then rebuilt as a
 * narrower spec for snprintf with the matching 64-bit macro. The three helpers convert an argument
 * to what its conversion wants, and %@ and %s are padded here. A missing argument becomes an empty
 * string, which prints as empty text or zero. A directive cut off at the end is copied as written.
 */
#include "platform/core/StringFormat.h"

#include <cctype>
#include <cinttypes>
#include <algorithm>
#include <cstdio>

namespace {

std::string asText(const FormatArgument& argument)
{
    if (auto s = std::get_if<std::string>(&argument))
        return *s;
    if (auto i = std::get_if<int64_t>(&argument))
        return std::to_string(*i);
    if (auto u = std::get_if<uint64_t>(&argument))
        return std::to_string(*u);
    char buf[64];
    // %g keeps six significant digits: 3.14159265 prints as 3.14159.
    std::snprintf(buf, sizeof buf, "%g", std::get<double>(argument));
    return buf;
}

int64_t asSigned(const FormatArgument& argument)
{
    if (auto i = std::get_if<int64_t>(&argument))
        return *i;
    // Values past INT64_MAX wrap to negative. The unsigned conversions turn them back, so they
    // print unchanged there.
    if (auto u = std::get_if<uint64_t>(&argument))
        return int64_t(*u);
    // Truncated toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (auto d = std::get_if<double>(&argument))
        return int64_t(*d);
    return 0;
}

double asDouble(const FormatArgument& argument)
{
    if (auto d = std::get_if<double>(&argument))
        return *d;
    if (auto i = std::get_if<int64_t>(&argument))
        return double(*i);
    if (auto u = std::get_if<uint64_t>(&argument))
        return double(*u);
    return 0;
}

}

std::string formatArguments(std::string_view format, const std::vector<FormatArgument>& arguments)
{
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // start keeps the '%' so a cut-off or unknown directive can be copied verbatim.
        size_t start = i++;
        if (i < format.size() && format[i] == '%') {
            out += '%';
            continue;
        }
        // Optional position: %2$@.
        size_t position = 0;
        size_t scan = i;
        while (scan < format.size() && std::isdigit(static_cast<unsigned char>(format[scan])))
            ++scan;
        // Digits count as a position only when '$' follows. "%2$@" reads argument index 1, while
        // in "%5d" the digits are left for the width. "%0$" gives position 0 and so takes the next
        // argument.
        if (scan < format.size() && scan > i && format[scan] == '$') {
            position = std::stoul(std::string(format.substr(i, scan - i)));
            i = scan + 1;
        }
        std::string flags;
        while (i < format.size() && std::string_view("-+ #0'").find(format[i]) != std::string_view::npos)
            flags += format[i++];
        std::string width;
        // Width keeps at most three digits and precision at most three after the dot, which keeps
        // the spec small for buf. "%1234d" stops at '4', which then counts as an unknown
        // conversion, so the text is copied as written.
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])) && width.size() < 3)
            width += format[i++];
        std::string precision;
        if (i < format.size() && format[i] == '.') {
            precision = ".";
            ++i;
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])) && precision.size() < 4)
                precision += format[i++];
        }
        // Length letters are dropped: the variant fixes the argument's size, and the spec gets a
        // 64-bit macro instead.
        while (i < format.size() && std::string_view("hlqLzjt").find(format[i]) != std::string_view::npos)
            ++i;
        if (i >= format.size()) {
            out += format.substr(start);
            break;
        }
        char conversion = format[i];
        // Positional directives do not move next, so the unnumbered ones that follow continue
        // where they left off.
        size_t index = position ? position - 1 : next++;
        const FormatArgument empty = std::string();
        const FormatArgument& argument = index < arguments.size() ? arguments[index] : empty;
        flags.erase(std::remove(flags.begin(), flags.end(), '\''), flags.end());
        std::string spec = "%" + flags + width + precision;
        char buf[128];
        switch (conversion) {
        case '@':
        case 's': {
            std::string text = asText(argument);
            // Text is padded with spaces to the width counted in bytes; precision and the 0 flag
            // play no part.
            int w = width.empty() ? 0 : std::stoi(width);
            if (int(text.size()) < w) {
                std::string pad(size_t(w) - text.size(), ' ');
                text = flags.find('-') != std::string::npos ? text + pad : pad + text;
            }
            out += text;
            break;
        }
        case 'd':
        case 'i':
            std::snprintf(buf, sizeof buf, (spec + PRId64).c_str(), asSigned(argument));
            out += buf;
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            const char* suffix = conversion == 'u' ? PRIu64 : conversion == 'x' ? PRIx64 : conversion == 'X' ? PRIX64 : PRIo64;
            // -1 with %x prints ffffffffffffffff, since the signed value is reinterpreted as
            // 64-bit unsigned.
            std::snprintf(buf, sizeof buf, (spec + suffix).c_str(), uint64_t(asSigned(argument)));
            out += buf;
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            std::snprintf(buf, sizeof buf, (spec + conversion).c_str(), asDouble(argument));
            out += buf;
            break;
        case 'c':
            // Only the low byte of the value is kept.
            out += char(asSigned(argument));
            break;
        default:
            // Unknown conversion: keep the text as written.
            out += format.substr(start, i - start + 1);
            break;
        }
    }
    return out;
}
