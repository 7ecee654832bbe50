/*
 * Checks TextFileCodec against tables of cases. Decoding must find the encoding and framing a file
 * shows, and encoding that result must give back the same bytes. Typed text must either encode to
 * known bytes or be refused at its first unit that has no byte. lineBreakOf must pick the line end
 * most lines use. Each table runs in a loop under SCOPED_TRACE, so a failure names its case. Each
 * successful encode is also checked so that encodedSize plus the format's framingSize equals the
 * byte count.
 */
#include "Classes/TextEditor/TextFileCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;
using Encoding = TextFileCodec::Encoding;
using Format = TextFileCodec::Format;

// Builds a std::string over the whole byte range, so embedded zero bytes from the "s" literals
// survive and compare exactly against a case's bytes.
std::string toString(const Value::Data& bytes) { return std::string(bytes.begin(), bytes.end()); }
// Unit for unit: QString::fromUtf16 would drop a leading U+FEFF.
QString fromUtf16(std::u16string_view text) { return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size())); }

// Round trip: the bytes decode to the expected format and text, then encode back unchanged. In the
// UTF-8 mark case the mark is part of the text: encodedSize of U+FEFF plus "café" is 3 + 3 + 2 = 8
// bytes, all of the file, so the framing adds nothing. In the little-endian case six bytes are two
// units of text (four bytes) plus a two-byte mark.
TEST(TextFileCodecTest, aFileReadsInTheEncodingItShowsAndIsWrittenBackByteForByte)
{
    struct Case {
        const char* name;
        std::string bytes;
        Format format;
        std::u16string text;
    };
    // These formats carry no odd trailing byte; only the big-endian cases below keep one in the
    // second field.
    const Format utf8 { Encoding::Utf8, std::nullopt };
    const Format windows1252 { Encoding::Windows1252, std::nullopt };
    const Format littleEndian { Encoding::Utf16LittleEndian, std::nullopt };
    for (const Case& c : {
             Case { "empty", "", utf8, u"" },
             Case { "UTF-8 with its byte order mark", "\xEF\xBB\xBF" "caf\xC3\xA9", utf8, u"\xFEFF" u"café" },
             Case { "UTF-8 with stray bytes between runs of ASCII",
                 "abcdefghijklmnopqrst\xC3\xA9\xC3\xA9\xFF" "abcdefghijklmnopqrst\xF0\x9F\x8E\x89\xE2\x82\xAC\xE2\x82", utf8,
                 u"abcdefghijklmnopqrstéé\xDCFF" u"abcdefghijklmnopqrst🎉€\xDCE2\xDC82" },
             Case { "UTF-8 that holds a control U+0080", "\xC2\x80 and \xE2\x80\xA6", utf8, u"\x0080 and …" },
             Case { "Windows-1252", "\x93" "caf\xE9\x94 \x96 \x80" "5 \x81\x8D\x8F\x90\x9D", windows1252, u"“café” – €5 \x0081\x008D\x008F\x0090\x009D" },
             Case { "Windows-1252 whose Â and € spell a control in UTF-8", "\xC2\x80 and \x85", windows1252, u"Â€ and …" },
             Case { "UTF-16 little-endian, a unit of the stray-byte range", "\xFF\xFE" "A\0\x80\xDC"s, littleEndian, u"A\xDC80" },
             Case { "UTF-16 big-endian, a lone high surrogate and an odd last byte", "\xFE\xFF\xD8\x3D\x00" "a" "A"s,
                 Format { Encoding::Utf16BigEndian, uint8_t('A') }, u"\xD83D" u"a" },
             Case { "a byte order mark alone", "\xFF\xFE", littleEndian, u"" },
             Case { "a byte order mark and one byte", "\xFE\xFF\x0A", Format { Encoding::Utf16BigEndian, uint8_t(0x0A) }, u"" },
             Case { "UTF-16 whose text starts with another mark", "\xFF\xFE\xFF\xFE", littleEndian, u"\xFEFF" },
         }) {
        SCOPED_TRACE(c.name);
        // The view is given an explicit length, so zero bytes inside UTF-16 data are not taken as
        // the end of the input.
        const auto decoded = TextFileCodec::decode(QByteArrayView(c.bytes.data(), qsizetype(c.bytes.size())));
        EXPECT_EQ(decoded.format, c.format);
        EXPECT_EQ(decoded.text, fromUtf16(c.text));
        const auto bytes = TextFileCodec::encode(decoded.text, decoded.format);
        // ASSERT rather than EXPECT, so the case stops before *bytes is read when encode gives
        // nothing.
        ASSERT_TRUE(bytes);
        EXPECT_EQ(toString(*bytes), c.bytes);
        // With "a byte order mark and one byte", the text is empty and encodes to 0 bytes, so
        // framingSize must account for all 3: the mark and the kept odd byte.
        EXPECT_EQ(TextFileCodec::encodedSize(decoded.text, decoded.format.encoding) + decoded.format.framingSize(), qsizetype(c.bytes.size()));
    }
}

// Refusal is checked two ways: firstUnencodable gives the index of the first UTF-16 unit with no
// byte (-1 when all have one), and encode must give a result exactly when that index is -1.
TEST(TextFileCodecTest, aTypedCharacterIsStoredAsItsBytesOrRefusedWhereTheEncodingHasNone)
{
    struct Case {
        const char* name;
        Format format;
        std::u16string text;
        qsizetype unencodable; // -1: encodable, as `bytes`
        std::string bytes;
    };
    const Format windows1252 { Encoding::Windows1252, std::nullopt };
    for (const Case& c : {
             // The empty braces are the default Format, which these cases treat as UTF-8, where
             // U+DCFF writes back as the lone byte 0xFF.
             Case { "UTF-8: a stray byte is its byte", {}, u"é€🎉\xDCFF", -1, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\x89\xFF" },
             Case { "UTF-8: a lone surrogate that is no stray byte", {}, u"a\xD800", 1, "" },
             Case { "UTF-16: a unit of the stray-byte range is that unit, not a byte",
                 { Encoding::Utf16LittleEndian, std::nullopt }, u"é\xDC80🎉", -1,
                 "\xFF\xFE\xE9\x00\x80\xDC\x3C\xD8\x89\xDF"s },
             Case { "UTF-16: the odd last byte stays last", { Encoding::Utf16BigEndian, uint8_t(0xFF) }, u"€\xD800", -1,
                 "\xFE\xFF\x20\xAC\xD8\x00\xFF"s },
             Case { "Windows-1252: quotes, dashes, euro, its undefined bytes", windows1252, u"„€“’—é\x0081\x009D", -1,
                 "\x84\x80\x93\x92\x97\xE9\x81\x9D" },
             Case { "Windows-1252: an arrow", windows1252, u"a→", 1, "" },
             Case { "Windows-1252: the control whose byte is the euro", windows1252, u"ab\x0080", 2, "" },
             Case { "Windows-1252: a character past U+FFFF", windows1252, u"🎉", 0, "" },
         }) {
        SCOPED_TRACE(c.name);
        const QString text = fromUtf16(c.text);
        // Indexes count UTF-16 units: "ab" then U+0080 gives 2, and an emoji past U+FFFF gives 0,
        // the index of its first surrogate.
        EXPECT_EQ(TextFileCodec::firstUnencodable(text, c.format.encoding), c.unencodable);
        const auto bytes = TextFileCodec::encode(text, c.format);
        ASSERT_EQ(bool(bytes), c.unencodable < 0);
        if (!bytes)
            continue;
        EXPECT_EQ(toString(*bytes), c.bytes);
        // The limit counts what the file takes, and a save holds no more than that.
        EXPECT_EQ(TextFileCodec::encodedSize(text, c.format.encoding) + c.format.framingSize(), qsizetype(c.bytes.size()));
        // The returned buffer has no spare capacity beyond its size.
        EXPECT_EQ(bytes->capacity(), bytes->size());
    }
}

} // namespace

// Lets gtest print a LineBreak in failure messages by name instead of as raw bytes. Any value
// other than the two named ones prints as "as inserted".
void PrintTo(LineBreak lineBreak, std::ostream* out)
{
    *out << (lineBreak == LineBreak::LineFeed ? "LF" : lineBreak == LineBreak::CarriageReturnLineFeed ? "CR LF" : "as inserted");
}

namespace {

// Counts CR LF and lone LF endings; a lone CR counts as neither. "a CR LF file with one line added
// by LF" has 3 CR LF to 1 LF, so CR LF wins. "an LF that starts the text" has 2 LF to 1 CR LF, so
// LF wins. Text with no line end at all gives LF.
TEST(TextFileCodecTest, aLineBreakTakesTheLineEndMostLinesHaveAndTheFirstOnATie)
{
    struct Case {
        const char* name;
        std::u16string text;
        LineBreak lineBreak;
    };
    for (const Case& c : {
             Case { "empty", u"", LineBreak::LineFeed },
             Case { "one line without an end", u"note", LineBreak::LineFeed },
             Case { "CR LF", u"a\r\nb\r\n", LineBreak::CarriageReturnLineFeed },
             Case { "LF", u"a\nb\n", LineBreak::LineFeed },
             Case { "a CR LF file with one line added by LF", u"a\r\nb\r\nc\nd\r\n", LineBreak::CarriageReturnLineFeed },
             Case { "an LF file whose first line ends in CR LF", u"a\r\nb\nc\nd", LineBreak::LineFeed },
             Case { "a tie, CR LF first", u"a\r\nb\nc", LineBreak::CarriageReturnLineFeed },
             Case { "a tie, LF first", u"a\nb\r\nc", LineBreak::LineFeed },
             Case { "lone CRs are no line ends", u"a\rb\rc\r\nd", LineBreak::CarriageReturnLineFeed },
             Case { "an LF that starts the text", u"\na\r\n\n", LineBreak::LineFeed },
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextFileCodec::lineBreakOf(fromUtf16(c.text)), c.lineBreak);
    }
}

} // namespace
