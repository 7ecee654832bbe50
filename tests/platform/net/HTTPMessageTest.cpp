/*
 * Tests the incremental HTTP header parser and the Host field parser. Requests are fed to
 * HTTPMessage in pieces through appendBytes, which answers false once it refuses the bytes. The
 * tests check the parsed request line and fields, when the header counts as complete, which inputs
 * are refused with which error and that a refusal is final, the line and total size limits, the
 * serialisation of a built response, and which Host values give a name and port.
 */
#include "platform/net/HTTPMessage.h"
#include "platform/net/HeaderText.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

// Feeds the bytes in slices of pieceLength, where the last slice may be shorter because substr
// stops at the end, and reports the offset of any refused slice.
HTTPMessage parsedInPieces(std::string_view bytes, size_t pieceLength)
{
    HTTPMessage message;
    for (size_t i = 0; i < bytes.size(); i += pieceLength)
        EXPECT_TRUE(message.appendBytes(bytes.substr(i, pieceLength))) << "refused at byte " << i;
    return message;
}

}

TEST(HTTPMessage, requestParsesTheSameWhateverTheSlicing)
{
    const std::string request = "GET /files/a%20b.jpg?x=1 HTTP/1.1\r\nHost: example\r\nRange:  bytes=0-1 \r\n"
                                "X-Twice: a\r\nx-twice: b\r\n\r\n";
    // The whole request at once, one byte at a time and seven at a time must all parse the same.
    for (size_t piece : { request.size(), size_t(1), size_t(7) }) {
        SCOPED_TRACE(piece);
        auto message = parsedInPieces(request, piece);
        ASSERT_TRUE(message.isHeaderComplete());
        EXPECT_EQ(message.method(), "GET");
        EXPECT_EQ(message.url(), "/files/a%20b.jpg?x=1");
        EXPECT_EQ(message.version(), "HTTP/1.1");
        // Field names match in any case.
        EXPECT_EQ(message.headerField("host"), "example");
        EXPECT_EQ(message.headerField("RANGE"), "bytes=0-1") << "surrounding white space is not part of a value";
        // A repeated field joins its values with a comma and a space, in arrival order and
        // whatever the case of each name, while headerFieldValues keeps them apart.
        EXPECT_EQ(message.headerField("X-Twice"), "a, b");
        EXPECT_EQ(message.headerFieldValues("x-twice"), (std::vector<std::string> { "a", "b" }));
        EXPECT_EQ(message.headerField("Absent"), std::nullopt);
    }
}

TEST(HTTPMessage, headerIsIncompleteUntilItsEmptyLine)
{
    HTTPMessage message;
    EXPECT_TRUE(message.appendBytes("\r\n")) << "an empty line before the request line is tolerated";
    EXPECT_TRUE(message.appendBytes("POST / HTTP/1.0\r\n"));
    // A bare LF also ends a field line.
    EXPECT_TRUE(message.appendBytes("A: b\n"));
    // The blank line that ends the header has not arrived yet.
    EXPECT_FALSE(message.isHeaderComplete());
    EXPECT_TRUE(message.appendBytes("\r\n"));
    EXPECT_TRUE(message.isHeaderComplete());
    EXPECT_EQ(message.version(), "HTTP/1.0");
}

TEST(HTTPMessage, hostileRequestsAreRefusedForGood)
{
    // Longer than the line limit, so any line built from it is too long.
    const std::string longLine(HTTPMessage::kMaxLineLength + 1, 'a');
    struct Case {
        const char* name;
        std::string bytes;
        HTTPMessage::Error error;
    };
    // Each case breaks one rule: the shape of the request line, a control character, NUL or bare
    // CR, field name syntax, folding, bytes after the blank line, or length. The last two cases
    // are refused for size even when the line is unterminated.
    const Case cases[] = {
        { "no version", "GET /\r\n", HTTPMessage::Error::Malformed },
        { "lower-case protocol", "GET / http/1.1\r\n", HTTPMessage::Error::Malformed },
        { "two spaces", "GET  / HTTP/1.1\r\n", HTTPMessage::Error::Malformed },
        { "control character in the target", std::string("GET /a\x01 HTTP/1.1\r\n"), HTTPMessage::Error::Malformed },
        { "NUL in a value", "GET / HTTP/1.1\r\nA: x\0y\r\n"s, HTTPMessage::Error::Malformed },
        { "bare CR in a value", "GET / HTTP/1.1\r\nA: x\ry\r\n", HTTPMessage::Error::Malformed },
        { "field without colon", "GET / HTTP/1.1\r\nNoColon\r\n", HTTPMessage::Error::Malformed },
        { "space before the colon", "GET / HTTP/1.1\r\nName : v\r\n", HTTPMessage::Error::Malformed },
        { "folded line", "GET / HTTP/1.1\r\nA: b\r\n c\r\n", HTTPMessage::Error::Malformed },
        { "bytes after the header", "GET / HTTP/1.1\r\n\r\nBODY", HTTPMessage::Error::Malformed },
        { "line one byte too long", "GET /" + longLine + " HTTP/1.1\r\n", HTTPMessage::Error::TooLarge },
        { "line too long and unterminated", "GET /" + longLine, HTTPMessage::Error::TooLarge },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        HTTPMessage message;
        // Each case is refused in a single call, and the error says why.
        EXPECT_FALSE(message.appendBytes(c.bytes));
        EXPECT_EQ(message.error(), c.error);
        EXPECT_FALSE(message.appendBytes("\r\n")) << "a refused message stays refused";
        EXPECT_FALSE(message.isHeaderComplete());
    }
}

TEST(HTTPMessage, limitsAcceptExactlyTheirSize)
{
    HTTPMessage atLineLimit;
    // "X: " is 3 bytes, so with kMaxLineLength - 3 value bytes the line is exactly at the limit,
    // not counting its CRLF.
    std::string field = "X: " + std::string(HTTPMessage::kMaxLineLength - 3, 'v') + "\r\n";
    EXPECT_TRUE(atLineLimit.appendBytes("GET / HTTP/1.1\r\n" + field + "\r\n"));
    EXPECT_TRUE(atLineLimit.isHeaderComplete());

    HTTPMessage overTotal;
    EXPECT_TRUE(overTotal.appendBytes("GET / HTTP/1.1\r\n"));
    bool accepted = true;
    // Appends such fields until one is refused, at most five; five lines at the line limit are
    // enough to pass the total header limit.
    for (int i = 0; i < 5 && accepted; ++i)
        accepted = overTotal.appendBytes(field);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(overTotal.error(), HTTPMessage::Error::TooLarge);
}

TEST(HTTPMessage, responseSerialisesStatusAndFieldsInOrder)
{
    auto response = HTTPMessage::response(206, "HTTP/1.0");
    response.setHeaderField("Content-Length", "1");
    response.setHeaderField("Accept-Ranges", "bytes");
    // Setting a name again in another case replaces the value in place, and the serialised text
    // shows the first spelling and position are kept.
    response.setHeaderField("content-length", "2");
    // The reason phrase comes from the status code.
    EXPECT_EQ(response.serialize(), "HTTP/1.0 206 Partial Content\r\nContent-Length: 2\r\nAccept-Ranges: bytes\r\n\r\n");
    EXPECT_EQ(response.statusCode(), 206);
}

TEST(HostField, namesAndPorts)
{
    struct Case {
        const char* value;
        std::optional<std::string> name;
        std::optional<uint16_t> port;
    };
    // Names come out in lower case, without one trailing dot and without IPv6 brackets. A port
    // must follow a colon, be plain digits and fit in 16 bits. Empty names, repeated dots, spaces,
    // tabs, control characters and brackets out of place give no field.
    const Case cases[] = {
        { "127.0.0.1:8080", "127.0.0.1", 8080 },
        { "LocalHost", "localhost", std::nullopt },
        { "vault.local.:80", "vault.local", 80 },
        { "[::1]:8080", "::1", 8080 },
        { "[::1]", "::1", std::nullopt },
        { "[::1]8080", std::nullopt, std::nullopt },
        { "host:", std::nullopt, std::nullopt },
        { "host:65536", std::nullopt, std::nullopt },
        { "host:+80", std::nullopt, std::nullopt },
        { ":8080", std::nullopt, std::nullopt },
        { "a[b]:80", std::nullopt, std::nullopt },
        { "1.08068......", std::nullopt, std::nullopt },
        { "vault.local..:8080", std::nullopt, std::nullopt },
        { ".", std::nullopt, std::nullopt },
        { "vault local:8080", std::nullopt, std::nullopt },
        { "vault\tlocal", std::nullopt, std::nullopt },
        { "vault\x7flocal", std::nullopt, std::nullopt },
        { "[:: 1]:8080", std::nullopt, std::nullopt },
        { "", std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        auto field = parseHostField(c.value);
        // The name and port are compared only when both sides have a field; a mismatch in presence
        // has already failed above.
        EXPECT_EQ(field.has_value(), c.name.has_value()) << c.value;
        if (field && c.name) {
            EXPECT_EQ(field->name, *c.name) << c.value;
            EXPECT_EQ(field->port, c.port) << c.value;
        }
    }
}
