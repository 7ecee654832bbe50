/*
 * Tests reading a file upload from a multipart/form-data body, and a regular expression with a
 * time limit. boundaryFromContentType takes the boundary from a Content-Type value, and
 * readPartHeader parses the first part's header from the start of the body. consumeContent then
 * passes the file's bytes to a callback piece by piece and answers true once the closing delimiter
 * has been seen. Bodies are split at every offset to show that the content comes out the same
 * however it arrives.
 */
#include "platform/net/MultipartReader.h"
#include "platform/net/RegularExpression.h"

#include <gtest/gtest.h>

namespace {

std::span<const uint8_t> bytesOf(std::string_view text)
{
    // Views the text's bytes in place, so the span is valid only while the text is.
    return { reinterpret_cast<const uint8_t*>(text.data()), text.size() };
}

// Feeds `body` to a reader in the given pieces and collects what it passes on.
std::string contentOf(MultipartReader& reader, const std::vector<std::string_view>& pieces, bool* complete = nullptr)
{
    std::string out;
    bool done = false;
    // Each call's answer overwrites done, so *complete reports whether the reader had finished
    // after the last piece.
    for (auto piece : pieces)
        done = reader.consumeContent(bytesOf(piece), [&](std::span<const uint8_t> bytes) {
            out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        });
    if (complete)
        *complete = done;
    return out;
}

// Two user agent strings; only the second gets its uploads' Windows paths cut to the file name in
// the part header test.
constexpr const char* kFirefoxAgent = "Mozilla/5.0 (X11; Linux x86_64; rv:109.0) Gecko/20100101 Firefox/115.0";
constexpr const char* kOldExplorerAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)";

}

TEST(MultipartReader, boundaryComesFromAFormDataContentTypeOnly)
{
    using Status = MultipartReader::BoundaryStatus;
    struct Case {
        const char* name;
        std::string contentType;
        Status status;
        std::string boundary;
    };
    // Type and parameter names match in any case. A boundary of 70 characters is accepted and one
    // of 71 is refused. Any type other than multipart/form-data, or one without a boundary, is not
    // multipart.
    const Case cases[] = {
        { "plain", "multipart/form-data; boundary=----WebKitFormBoundaryX1", Status::Valid, "----WebKitFormBoundaryX1" },
        { "quoted", "multipart/form-data; boundary=\"a b;c\"", Status::Valid, "a b" },
        { "type in capitals", "Multipart/Form-Data; BOUNDARY=xyz", Status::Valid, "xyz" },
        { "parameter after it", "multipart/form-data; boundary=xyz; charset=utf-8", Status::Valid, "xyz" },
        { "seventy characters", "multipart/form-data; boundary=" + std::string(70, 'b'), Status::Valid, std::string(70, 'b') },
        { "seventy-one characters", "multipart/form-data; boundary=" + std::string(71, 'b'), Status::Refused, "" },
        { "form body", "application/x-www-form-urlencoded", Status::NotMultipart, "" },
        { "other multipart type", "multipart/mixed; boundary=xyz", Status::NotMultipart, "" },
        { "no boundary", "multipart/form-data", Status::NotMultipart, "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = MultipartReader::boundaryFromContentType(c.contentType);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.boundary, c.boundary);
    }
}

TEST(MultipartReader, partHeaderGivesFileFieldAndType)
{
    // The reader is given the boundary alone; each part header must open with two hyphens, the
    // boundary and CRLF.
    MultipartReader reader("XyZ");
    struct Case {
        const char* name;
        std::string chunk;
        const char* userAgent;
        std::optional<std::string> fileName;
        std::string fieldName;
        std::string contentType;
    };
    const std::string opening = "--XyZ\r\n";
    const Case cases[] = {
        { "usual upload", opening + "Content-Disposition: form-data; name=\"newfile\"; filename=\"a.jpg\"\r\nContent-Type: image/jpeg\r\n\r\nDATA",
            kFirefoxAgent, "a.jpg", "newfile", "image/jpeg" },
        { "semicolon inside the quotes", opening + "Content-Disposition: form-data; name=\"newfile\"; filename=\"a;b.txt\"\r\n\r\n",
            kFirefoxAgent, "a;b.txt", "newfile", "" },
        { "unquoted name ends with its line", opening + "Content-Disposition: form-data; name=newfile; filename=plain.txt\r\nContent-Type: text/plain\r\n\r\n",
            kFirefoxAgent, "plain.txt", "newfile", "text/plain" },
        { "Windows path from old Explorer", opening + "Content-Disposition: form-data; name=\"newfile\"; filename=\"C:\\Users\\me\\x.png\"\r\n\r\n",
            kOldExplorerAgent, "x.png", "newfile", "" },
        { "Windows path from another browser", opening + "Content-Disposition: form-data; name=\"newfile\"; filename=\"C:\\Users\\me\\x.png\"\r\n\r\n",
            kFirefoxAgent, "C:\\Users\\me\\x.png", "newfile", "" },
        { "no opening boundary", "--Other\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a\"\r\n\r\n", kFirefoxAgent, std::nullopt, "", "" },
        { "header never ends", opening + "Content-Disposition: form-data; name=\"f\"; filename=\"a\"\r\n", kFirefoxAgent, std::nullopt, "", "" },
        { "no file name", opening + "Content-Disposition: form-data; name=\"field\"\r\n\r\nvalue", kFirefoxAgent, std::nullopt, "", "" },
        { "not UTF-8", opening + "Content-Disposition: form-data; name=\"f\"; filename=\"\xff\xfe\"\r\n\r\n", kFirefoxAgent, std::nullopt, "", "" },
        { "empty part header", opening + "\r\nDATA", kFirefoxAgent, std::nullopt, "", "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto part = reader.readPartHeader(bytesOf(c.chunk), c.userAgent);
        // Parts without a file name, with a name that is not UTF-8, without the opening boundary,
        // or whose header never ends give no part.
        ASSERT_EQ(part.has_value(), c.fileName.has_value());
        if (!part)
            continue;
        EXPECT_EQ(part->fileName, *c.fileName);
        EXPECT_EQ(part->fieldName, c.fieldName);
        EXPECT_EQ(part->contentType, c.contentType);
        // contentOffset must land on the byte just after the blank line that ends the part header.
        EXPECT_EQ(c.chunk.substr(part->contentOffset), c.chunk.substr(c.chunk.find("\r\n\r\n") + 4));
    }
}

TEST(MultipartReader, runOfBackslashesInAFileNameIsReadInLinearTime)
{
    // With overlapping alternatives inside the quotes this header took exponential time; a
    // time-out would show as a bad body here.
    MultipartReader reader("b");
    // The quoted file name opens but never closes and runs for 4000 backslashes.
    std::string chunk = "--b\r\nContent-Disposition: form-data; name=\"newfile\"; filename=\"" + std::string(4000, '\\') + "\r\n\r\n";
    auto part = reader.readPartHeader(bytesOf(chunk), kFirefoxAgent);
    ASSERT_TRUE(part.has_value());
    // The field name still comes out, so the header was parsed to the end.
    EXPECT_EQ(part->fieldName, "newfile");
}

TEST(RegularExpression, matchThatRunsOutOfTimeIsNoMatch)
{
    // The last argument is the time limit for a match; nested repetition over 40 a's followed by a
    // failing character backtracks far past it, and the expired match reads as none.
    RegularExpression catastrophic("(a+)+$", RegularExpression::Options::None, 1);
    EXPECT_FALSE(catastrophic.firstMatch(std::string(40, 'a') + "!").has_value());
    RegularExpression captures("(x)|(y)");
    auto match = captures.firstMatch("--y");
    ASSERT_TRUE(match.has_value());
    // A group that took no part in the match reads as nullopt, not as an empty string.
    EXPECT_EQ((*match)[1], std::nullopt);
    EXPECT_EQ((*match)[2], "y");
}

TEST(MultipartReader, closingDelimiterSplitAtEveryOffsetEndsTheFileAtTheRightByte)
{
    // The content holds near misses: CRLF and two hyphens followed by something else.
    const std::string content = "line one\r\n--Xnot quite\r\n--Xy\r\n-- end";
    // The closing delimiter is CRLF, two hyphens and the boundary, and the CRLF before the
    // boundary belongs to the delimiter, not to the content.
    const std::string body = content + "\r\n--XyZ--\r\n";
    // split runs from 0 to the full size, so one of the two pieces may be empty; every cut through
    // the delimiter must still end the content at the same byte.
    for (size_t split = 0; split <= body.size(); ++split) {
        SCOPED_TRACE(split);
        MultipartReader reader("XyZ");
        bool complete = false;
        std::string_view all(body);
        EXPECT_EQ(contentOf(reader, { all.substr(0, split), all.substr(split) }, &complete), content);
        EXPECT_TRUE(complete);
    }
    MultipartReader byteByByte("XyZ");
    std::vector<std::string_view> pieces;
    // One byte per piece, so every partial delimiter has to be held back across calls.
    for (size_t i = 0; i < body.size(); ++i)
        pieces.push_back(std::string_view(body).substr(i, 1));
    bool complete = false;
    EXPECT_EQ(contentOf(byteByByte, pieces, &complete), content);
    EXPECT_TRUE(complete);
}

TEST(MultipartReader, onlyTheFirstPartIsPassedOnAndAMissingDelimiterNeverCompletes)
{
    MultipartReader twoParts("b");
    bool complete = false;
    // The reader stops at the first delimiter, so the second part and its content are never passed
    // on, and the body still counts as complete.
    EXPECT_EQ(contentOf(twoParts, { "first\r\n--b\r\nContent-Disposition: form-data; name=\"x\"; filename=\"2\"\r\n\r\nsecond\r\n--b--\r\n" }, &complete), "first");
    EXPECT_TRUE(complete);

    MultipartReader cutShort("b");
    // 16 bytes arrive and the last five are held back, as many as CRLF, two hyphens and b, in case
    // they start a delimiter, so 11 are passed on.
    EXPECT_EQ(contentOf(cutShort, { "0123456789", "abc\r\n-" }, &complete), "0123456789a") << "a possible delimiter start is held back";
    // Without the delimiter the body never completes.
    EXPECT_FALSE(complete);
}
