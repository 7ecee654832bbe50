#pragma once

// An HTTP/1.1 message header: a request assembled from the bytes a client sends, or a response
// built field by field and serialised. Only the header is kept; bodies travel separately.
//
// The request side treats every byte as hostile. appendBytes() takes any slicing of the input
// (one line at a time, one byte at a time, or everything at once) and refuses, for good, a
// request line or field that does not parse, a line longer than kMaxLineLength, a header larger
// than kMaxHeaderBytes, control characters, obsolete line folding and bytes past the end of the
// header. Once refused, error() says whether the header was malformed or too large.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class HTTPMessage {
public:
    // A header line of this length (terminator excluded) is the longest accepted, as in the
    // usual 8 KiB request buffers of servers and proxies.
    static constexpr size_t kMaxLineLength = 8190;
    // The whole header (request line, fields and terminators): four such lines. Bounds the memory a
    // slow client can pin per connection.
    static constexpr size_t kMaxHeaderBytes = 32 * 1024;

    enum class Error { None, Malformed, TooLarge };
    using HeaderFields = std::vector<std::pair<std::string, std::string>>;

    // An empty request waiting for bytes.
    HTTPMessage() = default;
    // A response with a status line ("HTTP/1.1 404 Not Found").
    static HTTPMessage response(int statusCode, std::string version = "HTTP/1.1");

    // Request side. Answers false when the bytes are refused (see above); the message then stays
    // refused.
    bool appendBytes(std::string_view bytes);
    bool isHeaderComplete() const { return m_complete; }
    Error error() const { return m_error; }

    const std::string& method() const { return m_method; }
    // The request target as the client wrote it (no decoding).
    const std::string& url() const { return m_url; }
    const std::string& version() const { return m_version; }

    // Field names compare without case. A field sent several times reads as its values joined
    // by ", ", as the standard allows for list-valued fields.
    std::optional<std::string> headerField(std::string_view name) const;
    // Every value sent under the name, in order.
    std::vector<std::string> headerFieldValues(std::string_view name) const;
    const HeaderFields& allHeaderFields() const { return m_fields; }

    // Response side.
    int statusCode() const { return m_statusCode; }
    // Replaces every field of that name. Line breaks in the value become spaces.
    void setHeaderField(const std::string& name, const std::string& value);
    // Status line, fields and the empty line that ends the header.
    std::string serialize() const;

    static std::string reasonPhrase(int statusCode);

private:
    bool refuse(Error error);
    bool takeLine(std::string_view line);
    bool parseRequestLine(std::string_view line);
    bool parseField(std::string_view line);

    std::string m_partialLine;
    size_t m_headerBytes { 0 };
    bool m_complete { false };
    Error m_error { Error::None };

    std::string m_method;
    std::string m_url;
    std::string m_version;
    int m_statusCode { 0 };
    HeaderFields m_fields;
};
