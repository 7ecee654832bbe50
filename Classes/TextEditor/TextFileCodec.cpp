#include "Classes/TextEditor/TextFileCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace {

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

}

TextFileCodec::Decoded TextFileCodec::decode(QByteArrayView bytes)
{
    // Valid UTF-8, by far the most common, in one fast pass.
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return { std::move(text), Encoding::Utf8 };
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const qsizetype size = bytes.size();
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
        } else {
            ++characters;
            index += length;
        }
    }
    // Mostly not UTF-8: a Latin-1 text (that a few of its letter pairs look like UTF-8 is chance).
    if (strayBytes > characters)
        return { QString::fromLatin1(bytes), Encoding::Latin1 };

    // No byte makes more than one UTF-16 unit.
    QString text(size, Qt::Uninitialized);
    char16_t* const start = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = start;
    for (qsizetype index = 0; index < size;) {
        const uint8_t lead = data[index];
        const int length = lead < 0x80 ? 1 : characterLength(data + index, size - index);
        switch (length) {
        case 0:
            *out++ = strayByteCharacter(lead).unicode();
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
    return { std::move(text), Encoding::Utf8 };
}

qsizetype TextFileCodec::firstUnencodable(QStringView text, Encoding encoding)
{
    if (encoding == Encoding::Latin1) {
        auto found = std::find_if(text.begin(), text.end(), [](QChar unit) { return unit.unicode() > 0xFF; });
        return found == text.end() ? -1 : found - text.begin();
    }
    // Only a lone surrogate that stands for no byte: UTF-8 has nothing for it.
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (text[index].isSurrogate() && isLoneSurrogateAt(text, index) && !isStrayByteCharacter(text[index].unicode()))
            return index;
    }
    return -1;
}

std::optional<Value::Data> TextFileCodec::encode(QStringView text, Encoding encoding)
{
    if (encoding == Encoding::Latin1) {
        if (firstUnencodable(text, encoding) >= 0)
            return std::nullopt;
        Value::Data bytes(size_t(text.size()));
        std::transform(text.begin(), text.end(), bytes.begin(), [](QChar unit) { return uint8_t(unit.unicode()); });
        return bytes;
    }
    // A stray byte takes one byte for its one unit, less than the encoder's reserve for it.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    Value::Data bytes(size_t(utf8.requiredSpace(text.size())));
    char* const start = reinterpret_cast<char*>(bytes.data());
    char* out = start;
    // One tight pass over the units: the check per unit is all a big text pays for stray bytes.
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
    bytes.resize(size_t(out - start));
    return bytes;
}

qsizetype TextFileCodec::encodedSize(QStringView text, Encoding encoding)
{
    if (encoding == Encoding::Latin1)
        return text.size();
    qsizetype size = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index].unicode();
        if (unit < 0x80) {
            size += 1;
        } else if (unit < 0x800) {
            size += 2;
        } else if (!QChar::isSurrogate(unit)) {
            size += 3;
        } else if (!isLoneSurrogateAt(text, index)) {
            size += 4;
            ++index;
        } else {
            size += isStrayByteCharacter(unit) ? 1 : 3;
        }
    }
    return size;
}
