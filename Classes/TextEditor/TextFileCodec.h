#pragma once

// Turns a text file's bytes into the text the editor shows and back, so that a save changes
// only what was edited: every byte outside the edit is written back as it was read.
//
// - A file that starts with a UTF-16 byte order mark (FF FE, FE FF) is UTF-16 in that byte
//   order. The mark is not part of the text: deleting an invisible character must not turn the
//   file into something else, so encode always writes it back. Each unit, a lone surrogate as
//   much as any other, is written back as the same two bytes. A file of odd length ends with a
//   byte that is no unit: it stays outside the text (Format::oddLastByte), so nothing typed can
//   come after it and shift every unit by a byte, and it is written back as the file's end.
// - UTF-8 is the usual form; its byte order mark is kept as a character (a UTF-8 file without
//   it reads the same). A byte that is not part of a valid UTF-8 character (a stray byte: a
//   0xFF, a cut-off sequence) becomes a character of its own that remembers it, the lone low
//   surrogate U+DC00 + byte, and is written back as that byte. Valid UTF-8 never decodes to a
//   lone surrogate and typed text arrives as UTF-8, so no real character can be taken for a
//   stray byte. This holds for UTF-8 only: in UTF-16 the same unit is just a unit. A lone
//   surrogate is drawn as U+FFFD.
// - A file whose non-ASCII bytes are mostly not UTF-8 is Windows-1252, the code page Windows
//   editors write such text in: Latin-1, except that 0x80 to 0x9F are curly quotes, dashes,
//   "€" and a few letters rather than invisible controls. The five bytes the code page leaves
//   undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) read as the controls of the same number, so every
//   byte reads as one character and back. A character with no byte there (firstUnencodable) is
//   refused rather than written as something else; so is a control U+0080 to U+009F whose byte
//   stands for another character.
//
// - Line ends are text like any other and are written back as they were read. The line end
//   that a typed or pasted line break gets is the one most of the file's lines end in
//   (lineBreakOf): CR LF or LF, the first one in the file on a tie. A file with mixed ends
//   mostly has one style with a few lines that another program added; following the majority
//   adds no more of the stray kind, and one stray line at the top cannot decide for the whole
//   file. A file without line ends (a new one, an empty one) gets LF.
//
// Traps: the stray-byte characters must reach the file through encode, never through
// QString's own UTF-8 conversion, which turns each into a replacement character.

#include "platform/core/Value.h"
#include "platform/ui/LineBreak.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

class TextFileCodec {
public:
    enum class Encoding { Utf8, Windows1252, Utf16LittleEndian, Utf16BigEndian };
    // How the file's bytes hold its text: the encoding, and what the file has besides the text.
    struct Format {
        Encoding encoding { Encoding::Utf8 };
        // UTF-16 only: the last byte of a file of odd length.
        std::optional<uint8_t> oddLastByte;

        bool isUtf16() const { return encoding == Encoding::Utf16LittleEndian || encoding == Encoding::Utf16BigEndian; }
        // The bytes of the file that are not the text's: a UTF-16 byte order mark, an odd last byte.
        qsizetype framingSize() const { return (isUtf16() ? 2 : 0) + (oddLastByte ? 1 : 0); }
        bool operator==(const Format&) const = default;
    };
    struct Decoded {
        QString text;
        Format format;
    };

    static Decoded decode(QByteArrayView bytes);
    // The file's bytes for `text` in `format`; nullopt when a character has none there.
    static std::optional<Value::Data> encode(QStringView text, const Format& format);
    // How many bytes `text` takes in `encoding` (when it can be encoded at all), framing aside.
    static qsizetype encodedSize(QStringView text, Encoding encoding);
    // The first character of `text` that `encoding` cannot hold; -1 when there is none.
    static qsizetype firstUnencodable(QStringView text, Encoding encoding);

    // The line end a line break typed into `text` gets: LineFeed or CarriageReturnLineFeed.
    static LineBreak lineBreakOf(QStringView text);

    // The character a stray byte (0x80 to 0xFF) of a UTF-8 file is read as, and back.
    static QChar strayByteCharacter(uint8_t byte) { return QChar(char16_t(strayByteBase + byte)); }
    static bool isStrayByteCharacter(char16_t unit) { return unit >= strayByteBase + 0x80 && unit <= strayByteBase + 0xFF; }

private:
    static constexpr char16_t strayByteBase = 0xDC00;
};
