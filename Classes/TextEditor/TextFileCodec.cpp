#include "Classes/TextEditor/TextFileCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>
#include <algorithm>
#include <array>

namespace {

// What Windows-1252 reads 0x80 to 0x9F as; the five bytes it leaves undefined read as the
// controls of the same number, so that they, too, are written back as they were.
constexpr std::array<char16_t, 32> windows1252From80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t windows1252Character(uint8_t byte) { return byte >= 0x80 && byte < 0xA0 ? windows1252From80[byte - 0x80] : byte; }

// The byte `unit` has in Windows-1252; -1 when it has none. A control U+0080 to U+009F has one
// only where it stands for an undefined byte: the other bytes there are other characters.
int windows1252Byte(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    const auto* found = std::find(windows1252From80.begin(), windows1252From80.end(), unit);
    return found == windows1252From80.end() ? -1 : 0x80 + int(found - windows1252From80.begin());
}

// The length of the well-formed UTF-8 character that starts at `bytes` (Unicode's table of
// well-formed byte sequences: no overlong forms, no surrogates, nothing past U+10FFFF); 0 when
// the first byte is a stray byte.
int characterLength(const uint8_t* bytes, qsizetype available)
{
    const uint8_t lead = bytes[0];
    if (lead < 0x80)
        return 1;
    auto continues = [&](qsizetype index, uint8_t lowest, uint8_t highest) {
        return index < available && bytes[index] >= lowest && bytes[index] <= highest;
    };
    if (lead >= 0xC2 && lead <= 0xDF)
        return continues(1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF)
        return continues(1, lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF) && continues(2, 0x80, 0xBF) ? 3 : 0;
    if (lead >= 0xF0 && lead <= 0xF4)
        return continues(1, lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF) && continues(2, 0x80, 0xBF)
                && continues(3, 0x80, 0xBF)
            ? 4
            : 0;
    return 0;
}

bool isLoneSurrogateAt(QStringView text, qsizetype index)
{
    const QChar unit = text[index];
    if (unit.isHighSurrogate())
        return index + 1 >= text.size() || !text[index + 1].isLowSurrogate();
    if (unit.isLowSurrogate())
        return index == 0 || !text[index - 1].isHighSurrogate();
    return false;
}

// Whether text that is not all valid UTF-8 is mostly something else: more stray bytes than
// UTF-8 characters. A pair that decodes to a control U+0080 to U+009F counts as two bytes of
// that something else: UTF-8 text has no use for those controls, while in Windows-1252 the pair
// is "Â" and a quote, dash or "€".
bool isMostlyNotUtf8(const uint8_t* data, qsizetype size)
{
    qsizetype characters = 0;
    qsizetype strayBytes = 0;
    for (qsizetype index = 0; index < size;) {
        if (data[index] < 0x80) {
            ++index;
            continue;
        }
        const int length = characterLength(data + index, size - index);
        if (length == 0) {
            ++strayBytes;
            ++index;
            continue;
        }
        if (length == 2 && data[index] == 0xC2 && data[index + 1] < 0xA0)
            strayBytes += 2;
        else
            ++characters;
        index += length;
    }
    return strayBytes > characters;
}

QString decodeUtf8KeepingStrayBytes(const uint8_t* data, qsizetype size)
{
    // No byte makes more than one UTF-16 unit.
    QString text(size, Qt::Uninitialized);
    char16_t* const start = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = start;
    for (qsizetype index = 0; index < size;) {
        const uint8_t lead = data[index];
        const int length = lead < 0x80 ? 1 : characterLength(data + index, size - index);
        switch (length) {
        case 0:
            *out++ = TextFileCodec::strayByteCharacter(lead).unicode();
            ++index;
            continue;
        case 1:
            *out++ = lead;
            break;
        case 2:
            *out++ = char16_t(((lead & 0x1F) << 6) | (data[index + 1] & 0x3F));
            break;
        case 3:
            *out++ = char16_t(((lead & 0x0F) << 12) | ((data[index + 1] & 0x3F) << 6) | (data[index + 2] & 0x3F));
            break;
        default: {
            const char32_t codePoint = char32_t(((lead & 0x07) << 18) | ((data[index + 1] & 0x3F) << 12)
                | ((data[index + 2] & 0x3F) << 6) | (data[index + 3] & 0x3F));
            *out++ = QChar::highSurrogate(codePoint);
            *out++ = QChar::lowSurrogate(codePoint);
        }
        }
        index += length;
    }
    text.truncate(out - start);
    return text;
}

TextFileCodec::Decoded decodeUtf16(QByteArrayView bytes, TextFileCodec::Encoding encoding)
{
    const QByteArrayView units = bytes.sliced(2);
    QString text(units.size() / 2, Qt::Uninitialized);
    if (encoding == TextFileCodec::Encoding::Utf16LittleEndian)
        qFromLittleEndian<quint16>(units.data(), text.size(), text.data());
    else
        qFromBigEndian<quint16>(units.data(), text.size(), text.data());
    TextFileCodec::Format format { encoding, std::nullopt };
    if (units.size() % 2 != 0)
        format.oddLastByte = uint8_t(units.back());
    return { std::move(text), format };
}

std::optional<Value::Data> encodeWindows1252(QStringView text)
{
    Value::Data bytes(size_t(text.size()));
    for (qsizetype index = 0; index < text.size(); ++index) {
        const int byte = windows1252Byte(text[index].unicode());
        if (byte < 0)
            return std::nullopt;
        bytes[size_t(index)] = uint8_t(byte);
    }
    return bytes;
}

Value::Data encodeUtf16(QStringView text, const TextFileCodec::Format& format)
{
    Value::Data bytes(size_t(format.framingSize() + 2 * text.size()));
    uint8_t* const units = bytes.data() + 2;
    if (format.encoding == TextFileCodec::Encoding::Utf16LittleEndian) {
        bytes[0] = 0xFF;
        bytes[1] = 0xFE;
        qToLittleEndian<quint16>(text.utf16(), text.size(), units);
    } else {
        bytes[0] = 0xFE;
        bytes[1] = 0xFF;
        qToBigEndian<quint16>(text.utf16(), text.size(), units);
    }
    if (format.oddLastByte)
        bytes.back() = *format.oddLastByte;
    return bytes;
}

}

TextFileCodec::Decoded TextFileCodec::decode(QByteArrayView bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const qsizetype size = bytes.size();
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE)
        return decodeUtf16(bytes, Encoding::Utf16LittleEndian);
    if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF)
        return decodeUtf16(bytes, Encoding::Utf16BigEndian);
    // Valid UTF-8, by far the most common, in one fast pass.
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return { std::move(text), { Encoding::Utf8, std::nullopt } };
    }
    if (isMostlyNotUtf8(data, size)) {
        QString text(size, Qt::Uninitialized);
        std::transform(data, data + size, text.begin(), [](uint8_t byte) { return QChar(windows1252Character(byte)); });
        return { std::move(text), { Encoding::Windows1252, std::nullopt } };
    }
    return { decodeUtf8KeepingStrayBytes(data, size), { Encoding::Utf8, std::nullopt } };
}

qsizetype TextFileCodec::firstUnencodable(QStringView text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf16LittleEndian:
    case Encoding::Utf16BigEndian:
        // Every unit has its two bytes, a lone surrogate too.
        return -1;
    case Encoding::Windows1252: {
        auto found = std::find_if(text.begin(), text.end(), [](QChar unit) { return windows1252Byte(unit.unicode()) < 0; });
        return found == text.end() ? -1 : found - text.begin();
    }
    case Encoding::Utf8:
        break;
    }
    // Only a lone surrogate that stands for no byte: UTF-8 has nothing for it.
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (text[index].isSurrogate() && isLoneSurrogateAt(text, index) && !isStrayByteCharacter(text[index].unicode()))
            return index;
    }
    return -1;
}

std::optional<Value::Data> TextFileCodec::encode(QStringView text, const Format& format)
{
    switch (format.encoding) {
    case Encoding::Utf16LittleEndian:
    case Encoding::Utf16BigEndian:
        return encodeUtf16(text, format);
    case Encoding::Windows1252:
        return encodeWindows1252(text);
    case Encoding::Utf8:
        break;
    }
    // Sized exactly: the encoder's own reserve (three bytes a unit) would be zero-filled and
    // held three times over for a text that is mostly ASCII.
    Value::Data bytes(size_t(encodedSize(text, Encoding::Utf8)));
    char* const start = reinterpret_cast<char*>(bytes.data());
    char* out = start;
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    // One tight pass over the units: the check per unit is all a big text pays for stray bytes.
    // Each run handed to the encoder takes at least a byte a unit, so it never writes past
    // what encodedSize counted for it.
    const char16_t* const end = text.utf16() + text.size();
    const char16_t* run = text.utf16();
    for (const char16_t* unit = run; unit < end; ++unit) {
        if (!QChar::isSurrogate(*unit))
            continue;
        if (QChar::isHighSurrogate(*unit) && unit + 1 < end && QChar::isLowSurrogate(unit[1])) {
            ++unit;
            continue;
        }
        if (!isStrayByteCharacter(*unit))
            return std::nullopt;
        out = utf8.appendToBuffer(out, QStringView(run, unit));
        *out++ = char(*unit - strayByteBase);
        run = unit + 1;
    }
    out = utf8.appendToBuffer(out, QStringView(run, end));
    Q_ASSERT(out - start == qsizetype(bytes.size()));
    return bytes;
}

qsizetype TextFileCodec::encodedSize(QStringView text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf16LittleEndian:
    case Encoding::Utf16BigEndian:
        return 2 * text.size();
    case Encoding::Windows1252:
        return text.size();
    case Encoding::Utf8:
        break;
    }
    // Every unit counted as if it stood alone, in a pass without branches that the compiler
    // can vectorise (a save measures its whole text), then corrected where surrogates are.
    const char16_t* const units = text.utf16();
    qsizetype size = 0;
    unsigned surrogates = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t unit = units[index];
        size += 1 + (unit >= 0x80) + (unit >= 0x800);
        surrogates |= (unit & 0xF800) == 0xD800;
    }
    if (surrogates == 0)
        return size;
    // Counted three bytes each: a pair takes four, a stray byte one, any other lone one three.
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (!QChar::isSurrogate(units[index]))
            continue;
        if (!isLoneSurrogateAt(text, index)) {
            size -= 2;
            ++index;
        } else if (isStrayByteCharacter(units[index])) {
            size -= 2;
        }
    }
    return size;
}

LineBreak TextFileCodec::lineBreakOf(QStringView text)
{
    qsizetype crLf = 0;
    qsizetype lineFeeds = 0;
    LineBreak first = LineBreak::LineFeed;
    for (qsizetype index = text.indexOf(u'\n'); index >= 0; index = text.indexOf(u'\n', index + 1)) {
        const bool afterCarriageReturn = index > 0 && text[index - 1] == u'\r';
        if (crLf + lineFeeds == 0 && afterCarriageReturn)
            first = LineBreak::CarriageReturnLineFeed;
        if (afterCarriageReturn)
            ++crLf;
        else
            ++lineFeeds;
    }
    if (crLf == lineFeeds)
        return first;
    return crLf > lineFeeds ? LineBreak::CarriageReturnLineFeed : LineBreak::LineFeed;
}
