/*
 * Parses the first part of a multipart/form-data body. boundaryFromContentType pulls the boundary
 * out of the request's Content-Type, and the constructor turns it into the opening line and the
 * delimiter. readPartHeader reads the file name, field name and type from the first chunk.
 * consumeContent is then fed the content from contentOffset onward, chunk by chunk, until it
 * reports the delimiter. Each header pattern is a function-local static compiled on first use and
 * shared by every reader, while m_tail and m_complete tie one reader to one body.
 */
#include "platform/net/MultipartReader.h"

#include "platform/core/Log.h"
#include "platform/net/HeaderText.h"
#include "platform/net/RegularExpression.h"

#include <algorithm>
#include <cstring>

namespace {

using Options = RegularExpression::Options;

// The type must open the text, in any case, and the boundary stops at a quote, semicolon or comma:
// multipart/form-data; boundary="xyz" captures xyz.
const RegularExpression& boundaryPattern()
{
    static const RegularExpression pattern(R"re(\Amultipart/form-data.*boundary="?([^";,]+)"?)re", Options::CaseInsensitive);
    return pattern;
}

// The two alternatives inside the quotes cannot both match one character (a backslash only
// starts an escape pair), and the repetition is possessive, so a run of backslashes costs
// linear time. An unquoted name ends at a semicolon or at the end of its line.
const RegularExpression& fileNamePattern()
{
    static const RegularExpression pattern(
        R"re(Content-Disposition:.* filename=(?:"((?:\\.|[^"\\])*+)"|([^;\r\n]*)))re", Options::CaseInsensitive);
    return pattern;
}

// The space before name keeps the filename= parameter from being taken for the field name; the
// value may be quoted or bare.
const RegularExpression& fieldNamePattern()
{
    static const RegularExpression pattern(R"re(Content-Disposition:.* name="?([^";\r\n]*)"?)re", Options::CaseInsensitive);
    return pattern;
}

const RegularExpression& contentTypePattern()
{
    static const RegularExpression pattern(R"re(Content-Type: ?([^";\r\n]*)?)re", Options::CaseInsensitive);
    return pattern;
}

const RegularExpression& oldWindowsBrowserPattern()
{
    static const RegularExpression pattern("MSIE .* Windows ");
    return pattern;
}

const RegularExpression& windowsPathPattern()
{
    static const RegularExpression pattern(R"re(\A([a-zA-Z]:\\|\\\\))re");
    return pattern;
}

// nullopt when nothing matched, when the group number lies beyond the pattern's groups, or when
// the group took no part in the match.
std::optional<std::string> capture(const std::optional<RegularExpression::Captures>& match, size_t group)
{
    if (!match || match->size() <= group)
        return std::nullopt;
    return (*match)[group];
}

}

MultipartReader::ContentTypeBoundary MultipartReader::boundaryFromContentType(std::string_view contentType)
{
    auto boundary = capture(boundaryPattern().firstMatch(contentType), 1);
    if (!boundary)
        return {};
    // A boundary of exactly kMaxBoundaryLength characters is still Valid.
    if (boundary->size() > kMaxBoundaryLength)
        return { BoundaryStatus::Refused, {} };
    return { BoundaryStatus::Valid, *boundary };
}

// For boundary abc the opening line is --abc and the delimiter is CRLF--abc, seven bytes; the
// delimiter's leading CRLF belongs to the markup, not to the content.
MultipartReader::MultipartReader(const std::string& boundary)
    : m_requestBoundary("--" + boundary)
    , m_delimiter("\r\n" + m_requestBoundary)
{
}

std::optional<MultipartReader::PartHeader> MultipartReader::readPartHeader(
    std::span<const uint8_t> firstChunk, std::string_view userAgent) const
{
    auto text = asText(firstChunk);
    auto badBody = [] {
        logLine("bad content body");
        return std::nullopt;
    };
    std::string openingLine = m_requestBoundary + "\r\n";
    if (!text.starts_with(openingLine))
        return badBody();
    // The search starts at the opening line's own CRLF so that an empty part header is found too.
    size_t headerEnd = text.find("\r\n\r\n", m_requestBoundary.size());
    if (headerEnd == std::string_view::npos)
        return badBody();
    size_t headerStart = openingLine.size();
    auto header = headerEnd > headerStart ? text.substr(headerStart, headerEnd - headerStart) : std::string_view {};

    PartHeader part;
    auto fileNameMatch = fileNamePattern().firstMatch(header);
    if (!fileNameMatch)
        return badBody();
    // A quoted name is kept as sent, escape pairs with their backslash included; only an unquoted
    // one is trimmed.
    if (auto quoted = capture(fileNameMatch, 1))
        part.fileName = *quoted;
    else if (auto unquoted = capture(fileNameMatch, 2))
        part.fileName = std::string(trimmedWhitespace(*unquoted));
    else
        return badBody();

    // Both path forms contain a backslash, so rfind always finds one: C:\Docs\a.txt becomes a.txt.
    if (oldWindowsBrowserPattern().matches(userAgent) && windowsPathPattern().matches(part.fileName))
        part.fileName = part.fileName.substr(part.fileName.rfind('\\') + 1);

    auto fieldName = capture(fieldNamePattern().firstMatch(header), 1);
    if (!fieldName)
        return badBody();
    part.fieldName = *fieldName;
    part.contentType = capture(contentTypePattern().firstMatch(header), 1).value_or("");
    // For --abc followed at once by a blank line, headerEnd is 5 and the content starts at 9.
    part.contentOffset = headerEnd + 4;
    return part;
}

bool MultipartReader::consumeContent(std::span<const uint8_t> data, const Sink& write)
{
    // Once the delimiter has been seen, later data is neither searched nor written.
    if (m_complete)
        return true;
    const auto* delimiter = reinterpret_cast<const uint8_t*>(m_delimiter.data());
    const size_t delimiterLength = m_delimiter.size();

    // A delimiter that starts in the held-back tail: search the tail together with just enough
    // of the new data to complete it.
    if (!m_tail.empty()) {
        std::vector<uint8_t> seam(m_tail);
        // A delimiter starting in the tail needs at most delimiterLength - 1 more bytes, so the
        // seam stays under twice the delimiter's length.
        seam.insert(seam.end(), data.begin(), data.begin() + std::min(data.size(), delimiterLength - 1));
        auto* found = static_cast<const uint8_t*>(memmem(seam.data(), seam.size(), delimiter, delimiterLength));
        if (found) {
            size_t position = size_t(found - seam.data());
            // The content ends where the delimiter starts, which may be in the tail or just past
            // it in the new data.
            write(std::span(seam.data(), position));
            m_tail.clear();
            m_complete = true;
            return true;
        }
    }
    auto* found = static_cast<const uint8_t*>(memmem(data.data(), data.size(), delimiter, delimiterLength));
    if (found) {
        // The tail held no start of the delimiter, so all of it is content and comes before the
        // data ahead of the match.
        if (!m_tail.empty())
            write(m_tail);
        write(data.first(size_t(found - data.data())));
        m_tail.clear();
        m_complete = true;
        return true;
    }

    // No delimiter yet: pass on everything but the last delimiter-length bytes.
    size_t total = m_tail.size() + data.size();
    // Too little to pass anything on, so everything is kept: a two-byte tail and a three-byte
    // chunk stay held with a seven-byte delimiter.
    if (total < delimiterLength) {
        m_tail.insert(m_tail.end(), data.begin(), data.end());
        return false;
    }
    size_t passOn = total - delimiterLength;
    // The bytes to pass on all lie in the tail, so its front is written and its rest is kept,
    // followed by the new data. With a 7-byte delimiter, a 7-byte tail and a 3-byte chunk, 3 tail
    // bytes are written and 7 are kept.
    if (passOn <= m_tail.size()) {
        write(std::span<const uint8_t>(m_tail).first(passOn));
        std::vector<uint8_t> kept(m_tail.begin() + ptrdiff_t(passOn), m_tail.end());
        kept.insert(kept.end(), data.begin(), data.end());
        m_tail = std::move(kept);
        return false;
    }
    if (!m_tail.empty())
        write(m_tail);
    // Otherwise all of the tail goes out, then the front of the data, and the data's last
    // delimiterLength bytes become the new tail: a 20-byte first chunk writes 13 and keeps 7.
    size_t fromData = passOn - m_tail.size();
    write(data.first(fromData));
    m_tail.assign(data.begin() + ptrdiff_t(fromData), data.end());
    return false;
}
