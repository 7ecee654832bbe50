#pragma once

// Reads the first part of a "multipart/form-data" request body as it streams in: the part's
// header from the body's first chunk, then the part's content up to the closing delimiter,
// handed on in pieces so that a file of any size passes with bounded memory. Only the first
// part is read; whatever follows its delimiter is ignored.
//
// The content is scanned for "\r\n--boundary"; a delimiter cut in two by a chunk boundary is
// found because the reader holds back the last delimiter-length bytes of each chunk until the
// next one arrives. The search is linear (memmem), and the part header is read with linear
// patterns under a time limit, so no body can make the reader slow.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class MultipartReader {
public:
    // RFC 2046 allows boundaries of 1 to 70 characters; longer ones are refused so that the
    // carried tail stays small.
    static constexpr size_t kMaxBoundaryLength = 70;

    enum class BoundaryStatus { NotMultipart, Valid, Refused };
    struct ContentTypeBoundary {
        BoundaryStatus status { BoundaryStatus::NotMultipart };
        std::string boundary;
    };
    // The boundary of a "multipart/form-data" Content-Type (compared without case; quotes
    // allowed). A multipart type whose boundary is longer than kMaxBoundaryLength is Refused.
    static ContentTypeBoundary boundaryFromContentType(std::string_view contentType);

    struct PartHeader {
        std::string fileName;
        std::string fieldName;
        // The part's Content-Type, or "" when it has none.
        std::string contentType;
        // Where the part's content starts in the first chunk.
        size_t contentOffset { 0 };
    };

    explicit MultipartReader(const std::string& boundary);

    // "--" followed by the boundary: the line that opens every part.
    const std::string& requestBoundary() const { return m_requestBoundary; }

    // The header of the first part, read from the first chunk of the body; nullopt for a bad
    // body: the chunk does not open with the boundary line, has no end of header, the header is
    // not UTF-8, or it names no file or no field. `userAgent` decides whether a file name that
    // is a Windows path is cut to its last element (old Internet Explorer sent whole paths).
    std::optional<PartHeader> readPartHeader(std::span<const uint8_t> firstChunk, std::string_view userAgent) const;

    using Sink = std::function<void(std::span<const uint8_t>)>;
    // Hands the part's content in `data` on to `write`, holding back a possible start of the
    // delimiter. Answers true once the delimiter has been found; data after it is ignored.
    bool consumeContent(std::span<const uint8_t> data, const Sink& write);
    bool isComplete() const { return m_complete; }

private:
    std::string m_requestBoundary;
    std::string m_delimiter;
    std::vector<uint8_t> m_tail;
    bool m_complete { false };
};
