#pragma once

// Turns a text file's bytes into the text the editor shows and back, so that a save changes
// only what was edited: every byte outside the edit is written back as it was read.
//
// - UTF-8 is the usual form; a byte order mark is kept as a character. A byte that is not part
//   of a valid UTF-8 character (a stray byte: a 0xFF, a cut-off sequence) becomes a character
//   of its own that remembers it, the lone low surrogate U+DC00 + byte, and is written back as
//   that byte. Valid UTF-8 never decodes to a lone surrogate and typed text arrives as UTF-8,
//   so no real character can be taken for a stray byte. A lone surrogate is drawn as U+FFFD.
// - A file whose non-ASCII bytes are mostly not UTF-8 is Latin-1: each byte is the character
//   of the same number, and the text is written back in Latin-1. A character past U+00FF has
//   no byte there: such a file cannot hold it (firstUnencodable), and encode refuses rather than
//   write something else.
//
// Traps: the stray-byte characters must reach the file through encode, never through
// QString's own UTF-8 conversion, which turns each into a replacement character.

#include "platform/core/Value.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

class TextFileCodec {
public:
    enum class Encoding { Utf8, Latin1 };
    struct Decoded {
        QString text;
        Encoding encoding { Encoding::Utf8 };
    };

    static Decoded decode(QByteArrayView bytes);
    // The bytes of `text` in `encoding`; nullopt when a character has none there.
    static std::optional<Value::Data> encode(QStringView text, Encoding encoding);
    // How many bytes encode makes of `text` (when it can encode it at all).
    static qsizetype encodedSize(QStringView text, Encoding encoding);
    // The first character of `text` that `encoding` cannot hold; -1 when there is none.
    static qsizetype firstUnencodable(QStringView text, Encoding encoding);

    // The character a stray byte (0x80 to 0xFF) is read as, and back.
    static QChar strayByteCharacter(uint8_t byte) { return QChar(char16_t(strayByteBase + byte)); }
    static bool isStrayByteCharacter(char16_t unit) { return unit >= strayByteBase + 0x80 && unit <= strayByteBase + 0xFF; }

private:
    static constexpr char16_t strayByteBase = 0xDC00;
};
