/*
 * Converts item names between vault bytes and the forms web requests and replies carry: percent
 * escapes for URLs, backslash escapes for the listing, the two filename forms of a download
 * header, and the check on upload names. Decoding and the upload check refuse text that is not
 * UTF-8. The two percent encoders share appendPercentEncoded, each with its own set of characters
 * kept as they are.
 */
#include "WebItemNames.h"

#include "platform/net/HeaderText.h"

#include <QString>
#include <QStringDecoder>

namespace {

// The value of one hex digit in either case, or -1 so that the caller refuses the escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<QString> decodedUtf8(std::string_view bytes)
{
    // Stateless: each call decodes the whole name on its own, and any invalid sequence sets
    // hasError.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Characters a token may hold in a header parameter value (RFC 5987 attr-char).
bool isAttributeCharacter(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!#$&+-.^_`|~").find(char(c)) != std::string_view::npos;
}

// Characters a URL carries as they are in any of its parts (RFC 3986 unreserved).
bool isUnreservedCharacter(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return c == '-' || c == '.' || c == '_' || c == '~';
}

void appendPercentEncoded(std::string& out, unsigned char c, bool (*keeps)(unsigned char))
{
    static constexpr char hex[] = "0123456789ABCDEF";
    if (keeps(c)) {
        out += char(c);
        return;
    }
    out += '%';
    // High nibble, then low nibble: byte 0xC3 gives "%C3" and a space gives "%20".
    out += hex[c >> 4];
    out += hex[c & 0xf];
}

}

std::optional<std::string> WebItemNames::percentDecoded(std::string_view encoded)
{
    std::string bytes;
    bytes.reserve(encoded.size());
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            bytes.push_back(encoded[i]);
            continue;
        }
        // An escape needs two more characters: the "%4" at the end of "a%4" is refused, and so is
        // a lone "%".
        if (i + 2 >= encoded.size())
            return std::nullopt;
        int high = hexValue(encoded[i + 1]);
        int low = hexValue(encoded[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%2F" gives 2*16+15 = 47, a "/", so a decoded name can hold a slash; WebFolderPath
        // refuses such a step after decoding.
        bytes.push_back(char(high * 16 + low));
        i += 2;
    }
    // Checked in place: every download and delete names its item this way.
    if (!isValidUTF8(bytes))
        return std::nullopt;
    return bytes;
}

std::string WebItemNames::percentEncoded(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name)
        appendPercentEncoded(out, c, isUnreservedCharacter);
    return out;
}

std::string WebItemNames::escapedForListing(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '\\' || c == '\'')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

std::string WebItemNames::attachmentDisposition(std::string_view name)
{
    std::string fallback;
    std::string encoded;
    for (unsigned char c : name) {
        // A quote or backslash is kept but gets a backslash before it, so a"b becomes a\"b inside
        // the quotes.
        if (c == '"' || c == '\\')
            fallback += '\\';
        // One "_" per character outside printable ASCII: UTF-8 continuation bytes add none.
        if (c >= 0x20 && c < 0x7f)
            fallback += char(c);
        else if ((c & 0xc0) != 0x80)
            fallback += '_';
        // Every byte goes into the extended form, so "é" (two bytes) becomes "%C3%A9" there, while
        // the fallback shows one "_".
        appendPercentEncoded(encoded, c, isAttributeCharacter);
    }
    return "attachment; filename=\"" + fallback + "\"; filename*=UTF-8''" + encoded;
}

bool WebItemNames::hasControlCharacters(std::string_view name)
{
    auto text = decodedUtf8(name);
    if (!text)
        return true;
    // QChar::Other_Control covers C0, DEL and C1 codes, so a tab or a newline also refuses the
    // name.
    for (QChar c : *text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

std::optional<std::string> WebItemNames::storedUploadName(std::string_view sentName)
{
    auto slash = sentName.rfind('/');
    // Only the part after the last "/" is kept: "docs/a.txt" gives "a.txt", while "docs/" gives an
    // empty name, which is refused.
    auto name = slash == std::string_view::npos ? sentName : sentName.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." || hasControlCharacters(name))
        return std::nullopt;
    return std::string(name);
}
