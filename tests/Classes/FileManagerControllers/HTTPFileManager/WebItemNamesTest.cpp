/*
 * Tests WebItemNames' text helpers: percent decoding that rejects malformed escapes and invalid
 * UTF-8, and escaping for the listing's single-quoted strings. It also covers Content-Disposition
 * values that stay one header line and reducing a sent upload name to a stored one. Decoding and
 * upload naming report failure as nullopt, not a repaired string.
 */
#include "FileManagerControllers/HTTPFileManager/WebItemNames.h"

#include <gtest/gtest.h>

TEST(WebItemNames, percentDecoding)
{
    // Escapes decode in either hex case. A truncated or non-hex escape, a lone Latin-1 byte, an
    // overlong form or an encoded surrogate gives nullopt.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        { "plain.jpg", "plain.jpg" },
        { "a%20b", "a b" },
        { "Gr%C3%BC%C3%9Fe.txt", "Grüße.txt" },
        { "plus+stays", "plus+stays" },
        { "%2e%2E", ".." },
        { "cut%2", std::nullopt },
        { "cut%", std::nullopt },
        { "bad%zz", std::nullopt },
        { "latin1%E9", std::nullopt },
        { "overlong slash %C0%AF", std::nullopt },
        { "encoded surrogate %ED%A0%80", std::nullopt },
        { "", "" },
    };
    for (const auto& [encoded, expected] : cases)
        EXPECT_EQ(WebItemNames::percentDecoded(encoded), expected) << encoded;
}

TEST(WebItemNames, listingEscapesQuotesAndBackslashes)
{
    EXPECT_EQ(WebItemNames::escapedForListing("it's"), "it\\'s");
    // The input backslash is doubled and the quote gains one, three backslashes in a row; double
    // quotes and angle brackets pass unchanged.
    EXPECT_EQ(WebItemNames::escapedForListing("a\\'b"), "a\\\\\\'b");
    EXPECT_EQ(WebItemNames::escapedForListing("<b>\"x\"</b>"), "<b>\"x\"</b>");
}

TEST(WebItemNames, attachmentDispositionKeepsTheHeaderWhole)
{
    EXPECT_EQ(WebItemNames::attachmentDisposition("a.pdf"), "attachment; filename=\"a.pdf\"; filename*=UTF-8''a.pdf");
    // filename= backslash-escapes quotes and backslashes, and filename* percent-encodes the UTF-8
    // bytes, space, quote and backslash included.
    EXPECT_EQ(WebItemNames::attachmentDisposition("say \"hi\"\\.txt"),
        "attachment; filename=\"say \\\"hi\\\"\\\\.txt\"; filename*=UTF-8''say%20%22hi%22%5C.txt");
    // In the quoted form each non-ASCII character becomes one underscore; the exact name survives
    // in filename*.
    EXPECT_EQ(WebItemNames::attachmentDisposition("Grüße.txt"),
        "attachment; filename=\"Gr__e.txt\"; filename*=UTF-8''Gr%C3%BC%C3%9Fe.txt");
    // CR and LF never reach the value, so the name cannot start another header line.
    auto value = WebItemNames::attachmentDisposition("line\r\nX-Injected: 1");
    EXPECT_EQ(value.find('\r'), std::string::npos);
    EXPECT_EQ(value.find('\n'), std::string::npos);
}

TEST(WebItemNames, uploadNames)
{
    // Only the part after the last '/' is kept, and a backslash is no separator. Dot or empty
    // results, a trailing slash, DEL, the C1 character U+0085 and invalid UTF-8 give nullopt.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        { "photo.jpg", "photo.jpg" },
        { "../../x.jpg", "x.jpg" },
        { "a/b.jpg", "b.jpg" },
        { "C:\\Users\\me\\c.jpg", "C:\\Users\\me\\c.jpg" },
        { "Grüße.txt", "Grüße.txt" },
        { "", std::nullopt },
        { ".", std::nullopt },
        { "..", std::nullopt },
        { "dir/", std::nullopt },
        { "a/..", std::nullopt },
        { "tab\there.txt", std::nullopt },
        { "line\nbreak.txt", std::nullopt },
        { "del\x7f.txt", std::nullopt },
        { "c1\xc2\x85.txt", std::nullopt },
        { "latin1\xe9.txt", std::nullopt },
    };
    for (const auto& [sent, expected] : cases)
        EXPECT_EQ(WebItemNames::storedUploadName(sent), expected) << sent;
}
