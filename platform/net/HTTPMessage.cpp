/*
 * Parses a request header line by line from bytes that may arrive in any slicing, and builds and
 * serialises response headers. appendBytes counts bytes, splits at LF, joins a line cut across
 * calls, strips a CR and hands each line to takeLine. takeLine sends the first non-empty line to
 * parseRequestLine and later ones to parseField, until an empty line completes the header. Every
 * refusal goes through refuse, whose m_error makes all later appends fail at once. Fields are kept
 * in arrival order as name/value pairs, which both the lookups and serialize read.
 */
#include "platform/net/HTTPMessage.h"

#include "platform/net/HeaderText.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

bool isTokenCharacter(unsigned char c)
{
    // The `c != 0` test is needed because strchr also finds the string's own terminating NUL.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
        || (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

bool isToken(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return isTokenCharacter(c); });
}

// Visible characters, spaces and tabs, and the bytes of non-ASCII text; never CR, LF or NUL.
bool isFieldValueCharacter(unsigned char c)
{
    return c == '\t' || (c >= 0x20 && c != 0x7f);
}

bool isTargetCharacter(unsigned char c)
{
    // Space and every control character are excluded, so a target never contains a blank.
    return c > 0x20 && c < 0x7f;
}

bool isHTTPVersion(std::string_view text)
{
    // Exactly "HTTP/", a digit, a dot and a digit: "HTTP/1.1" passes, "HTTP/1.10" and "HTTP/2" do
    // not.
    return text.size() == 8 && text.substr(0, 5) == "HTTP/" && std::isdigit(static_cast<unsigned char>(text[5]))
        && text[6] == '.' && std::isdigit(static_cast<unsigned char>(text[7]));
}

}

HTTPMessage HTTPMessage::response(int statusCode, std::string version)
{
    HTTPMessage message;
    message.m_statusCode = statusCode;
    message.m_version = std::move(version);
    // A response counts as complete from the start, so appendBytes on one is refused as malformed.
    message.m_complete = true;
    // Room for the usual fields of a reply without growing the list field by field.
    message.m_fields.reserve(8);
    return message;
}

bool HTTPMessage::refuse(Error error)
{
    m_error = error;
    // Clearing completeness and the held partial line leaves nothing of a refused header usable.
    m_complete = false;
    m_partialLine.clear();
    return false;
}

bool HTTPMessage::appendBytes(std::string_view bytes)
{
    if (m_error != Error::None)
        return false;
    if (bytes.empty())
        return true;
    if (m_complete)
        return refuse(Error::Malformed);
    while (!bytes.empty()) {
        size_t newline = bytes.find('\n');
        // `taken` includes the LF, so the header total counts terminators too.
        size_t taken = newline == std::string_view::npos ? bytes.size() : newline + 1;
        m_headerBytes += taken;
        if (m_headerBytes > kMaxHeaderBytes)
            return refuse(Error::TooLarge);
        if (newline == std::string_view::npos) {
            m_partialLine.append(bytes);
            // The terminator may still be on its way: allow for its two bytes.
            if (m_partialLine.size() > kMaxLineLength + 2)
                return refuse(Error::TooLarge);
            return true;
        }
        // A line that arrived whole is read where it lies; only one cut across appends is
        // joined first.
        std::string joined;
        std::string_view line = bytes.substr(0, newline);
        if (!m_partialLine.empty()) {
            joined = std::move(m_partialLine);
            m_partialLine.clear();
            joined.append(line);
            line = joined;
        }
        bytes.remove_prefix(taken);
        // Only a CR right before the LF is removed; a CR anywhere else stays in the line and fails
        // the character checks.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > kMaxLineLength)
            return refuse(Error::TooLarge);
        if (!takeLine(line))
            return refuse(Error::Malformed);
        // Bytes after the empty line that ends the header would belong to a body, which this class
        // never takes.
        if (m_complete && !bytes.empty())
            return refuse(Error::Malformed);
    }
    return true;
}

bool HTTPMessage::takeLine(std::string_view line)
{
    // An empty method means the request line has not been parsed yet.
    if (m_method.empty()) {
        // Empty lines before the request line are tolerated: some clients send an extra CRLF
        // after a request body.
        if (line.empty())
            return true;
        return parseRequestLine(line);
    }
    if (line.empty()) {
        m_complete = true;
        return true;
    }
    return parseField(line);
}

bool HTTPMessage::parseRequestLine(std::string_view line)
{
    size_t firstSpace = line.find(' ');
    size_t lastSpace = line.rfind(' ');
    // At least two spaces are needed; any extra ones fall into the target and fail there, so "GET
    // /a b HTTP/1.1" is refused.
    if (firstSpace == std::string_view::npos || firstSpace == lastSpace)
        return false;
    auto method = line.substr(0, firstSpace);
    auto target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    auto version = line.substr(lastSpace + 1);
    if (!isToken(method) || target.empty() || !isHTTPVersion(version))
        return false;
    if (!std::all_of(target.begin(), target.end(), [](char c) { return isTargetCharacter(c); }))
        return false;
    m_method = method;
    m_url = target;
    m_version = version;
    return true;
}

bool HTTPMessage::parseField(std::string_view line)
{
    // A line that starts with white space would continue the previous field (obsolete line
    // folding); it is refused rather than guessed at.
    size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return false;
    auto name = line.substr(0, colon);
    auto value = line.substr(colon + 1);
    // The name must be a token, so a blank before the colon, or at the start of the line as in
    // folding, fails here.
    if (!isToken(name))
        return false;
    if (!std::all_of(value.begin(), value.end(), [](char c) { return isFieldValueCharacter(c); }))
        return false;
    // The value is trimmed of spaces and tabs on both sides; an empty value is kept as an empty
    // field.
    m_fields.emplace_back(std::string(name), std::string(trimmedWhitespace(value)));
    return true;
}

std::vector<std::string> HTTPMessage::headerFieldValues(std::string_view name) const
{
    std::vector<std::string> values;
    for (auto& [fieldName, value] : m_fields) {
        if (equalsIgnoringCase(fieldName, name))
            values.push_back(value);
    }
    return values;
}

std::optional<std::string> HTTPMessage::headerField(std::string_view name) const
{
    auto values = headerFieldValues(name);
    if (values.empty())
        return std::nullopt;
    // "Accept: a" and "Accept: b" read back as "a, b".
    std::string joined = values.front();
    for (size_t i = 1; i < values.size(); ++i)
        joined += ", " + values[i];
    return joined;
}

void HTTPMessage::setHeaderField(const std::string& name, const std::string& rawValue)
{
    // A line break inside a value would start a field (or a body) of the caller's choosing.
    std::string value = rawValue;
    std::replace_if(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    auto sameName = [&](auto& field) { return equalsIgnoringCase(field.first, name); };
    // The first field with the name keeps its place and takes the new value; later fields with the
    // same name are removed.
    auto first = std::find_if(m_fields.begin(), m_fields.end(), sameName);
    if (first == m_fields.end()) {
        m_fields.emplace_back(name, std::move(value));
        return;
    }
    first->second = std::move(value);
    m_fields.erase(std::remove_if(first + 1, m_fields.end(), sameName), m_fields.end());
}

std::string HTTPMessage::serialize() const
{
    const std::string reason = reasonPhrase(m_statusCode);
    const std::string status = std::to_string(m_statusCode);
    // The status line's text, plus 4 for its CRLF and the CRLF that ends the header; each field
    // adds ": " and CRLF.
    size_t length = m_version.size() + 1 + status.size() + 1 + reason.size() + 4;
    for (auto& [name, value] : m_fields)
        length += name.size() + 2 + value.size() + 2;
    std::string text;
    text.reserve(length);
    text += m_version;
    text += ' ';
    text += status;
    text += ' ';
    text += reason;
    text += "\r\n";
    for (auto& [name, value] : m_fields) {
        text += name;
        text += ": ";
        text += value;
        text += "\r\n";
    }
    text += "\r\n";
    return text;
}

std::string HTTPMessage::reasonPhrase(int statusCode)
{
    switch (statusCode) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    case 507: return "Insufficient Storage";
    // Any code not listed above gets the reason "Unknown".
    default: return "Unknown";
    }
}
