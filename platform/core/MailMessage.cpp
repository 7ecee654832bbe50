/*
 * Builds a multipart/mixed MIME message as one string: serialize() writes the headers, a
 * plain-text body part and one part per attachment, separated by a boundary made from uniqueId.
 * The helpers in the anonymous namespace sanitize and encode what reaches headers: headerValue()
 * strips control characters, addressValue() cuts an address at its first line break,
 * encodedWords() and extendedParameter() carry non-ASCII subjects and file names, and
 * base64Lines() wraps part bodies. contentTypeFor() picks each attachment's type from the given
 * MIME type or the file name's extension.
 */
#include "platform/core/MailMessage.h"

#include <QByteArray>
#include <QDateTime>
#include <QMimeDatabase>
#include <QString>

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kLineEnd = "\r\n";
// Base64 lines of 76 characters, the longest MIME allows.
constexpr int kBase64LineLength = 76;
// UTF-8 bytes per encoded word: 45 bytes become 60 base64 characters, which with the
// "=?UTF-8?B?" and "?=" around them stay within the 75 an encoded word may have.
constexpr int kEncodedWordBytes = 45;

// Header values keep no line breaks or other control characters.
std::string headerValue(const std::string& text)
{
    std::string clean;
    clean.reserve(text.size());
    // Bytes of 0x80 and up pass through so UTF-8 text survives; tab becomes a space, while other
    // bytes below 0x20 and DEL are dropped.
    for (unsigned char c : text) {
        if (c >= 0x20 && c != 0x7f)
            clean.push_back(char(c));
        else if (c == '\t')
            clean.push_back(' ');
    }
    return clean;
}

bool isAscii(const std::string& text)
{
    for (unsigned char c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

bool isUtf8ContinuationByte(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// RFC 2047 encoded words, folded one a line, each cut at a character boundary.
std::string encodedWords(const std::string& text)
{
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = std::min(text.size(), at + kEncodedWordBytes);
        // Backing up while the byte at end continues a UTF-8 sequence moves the cut to that
        // character's first byte, so no word splits a character; end > at + 1 keeps each word at
        // least one byte long, so the loop always advances. Example: a 46-byte subject whose bytes
        // 44 and 45 form one character cuts at 44, and those two bytes become a second word.
        while (end < text.size() && end > at + 1 && isUtf8ContinuationByte(text[end]))
            --end;
        // Later words go on continuation lines: CRLF followed by a space folds the header.
        if (!out.empty())
            out += std::string(kLineEnd) + " ";
        out += "=?UTF-8?B?" + QByteArray(text.data() + at, qsizetype(end - at)).toBase64().toStdString() + "?=";
        at = end;
    }
    return out;
}

// RFC 2231: charset, empty language, then the bytes with everything but attribute
// characters percent-encoded.
std::string extendedParameter(const std::string& name, const std::string& value)
{
    static const std::string plain = "!#$&+-.^_`|~";
    std::string encoded;
    for (unsigned char c : value) {
        // The c < 0x80 check keeps locale-dependent letters out; "a b.pdf" becomes
        // name*=UTF-8''a%20b.pdf.
        if (std::isalnum(c) && c < 0x80)
            encoded.push_back(char(c));
        else if (plain.find(char(c)) != std::string::npos)
            encoded.push_back(char(c));
        else {
            static const char* hex = "0123456789ABCDEF";
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return name + "*=UTF-8''" + encoded;
}

std::string base64Lines(const QByteArray& bytes)
{
    const QByteArray encoded = bytes.toBase64();
    std::string out;
    out.reserve(size_t(encoded.size()) + size_t(encoded.size()) / kBase64LineLength * 2 + 2);
    // Every line, the last included, ends with CRLF; empty input gives an empty string.
    for (qsizetype at = 0; at < encoded.size(); at += kBase64LineLength) {
        out.append(encoded.constData() + at, size_t(std::min<qsizetype>(kBase64LineLength, encoded.size() - at)));
        out += kLineEnd;
    }
    return out;
}

// An address ends at its first line break: what follows can never become a header.
std::string addressValue(const std::string& text)
{
    return headerValue(text.substr(0, text.find_first_of("\r\n")));
}

std::string joined(const std::vector<std::string>& values)
{
    std::string out;
    for (const auto& value : values) {
        const std::string clean = addressValue(value);
        if (clean.empty())
            continue;
        if (!out.empty())
            out += ", ";
        out += clean;
    }
    return out;
}

} // namespace

std::string MailMessage::contentTypeFor(const std::string& mimeType, const std::string& fileName)
{
    const std::string kind = headerValue(mimeType);
    // A full type such as "image/png" wins outright, whatever the file name says.
    if (kind.find('/') != std::string::npos)
        return kind;
    const QMimeType guessed = QMimeDatabase().mimeTypeForFile(QString::fromStdString(fileName), QMimeDatabase::MatchExtension);
    const std::string name = guessed.isValid() && !guessed.isDefault() ? guessed.name().toStdString() : std::string();
    // The guess is kept only when no kind was given, the kind is "application", or the guess lies
    // within the kind: "image" with "notes.txt" guesses text/plain, which is rejected, giving
    // application/octet-stream.
    if (!name.empty() && (kind.empty() || kind == "application" || name.rfind(kind + "/", 0) == 0))
        return name;
    return "application/octet-stream";
}

std::string MailMessage::serialize(std::time_t date, const std::string& uniqueId) const
{
    const std::string boundary = "=_quelvarin_" + uniqueId;
    const std::string subject = headerValue(m_subject);
    const std::string from = addressValue(m_from);
    std::string out;
    // Appends to out, so headers appear in call order; the same lambda writes the part headers.
    auto header = [&](const std::string& name, const std::string& value) { out += name + ": " + value + kLineEnd; };

    header("From", from);
    if (const std::string to = joined(m_to); !to.empty())
        header("To", to);
    header("Subject", isAscii(subject) ? subject : encodedWords(subject));
    header("Date", QDateTime::fromSecsSinceEpoch(date).toString(Qt::RFC2822Date).toStdString());
    const size_t at = from.rfind('@');
    // The Message-ID domain is what follows the last '@' in From; with no '@' or nothing after it,
    // localhost is used.
    const std::string domain = at == std::string::npos ? "localhost" : from.substr(at + 1);
    header("Message-ID", "<" + uniqueId + "@" + (domain.empty() ? "localhost" : headerValue(domain)) + ">");
    header("MIME-Version", "1.0");
    header("Content-Type", "multipart/mixed; boundary=\"" + boundary + "\"");
    out += kLineEnd;
    out += std::string("This is a message in MIME format.") + kLineEnd;

    out += "--" + boundary + kLineEnd;
    header("Content-Type", "text/plain; charset=utf-8");
    header("Content-Transfer-Encoding", "base64");
    out += kLineEnd;
    out += base64Lines(QByteArray::fromStdString(m_body));

    for (const auto& attachment : m_attachments) {
        // The cleaned name feeds both the type guess and the two RFC 2231 parameters.
        const std::string fileName = headerValue(attachment.fileName);
        out += "--" + boundary + kLineEnd;
        header("Content-Type", contentTypeFor(attachment.mimeType, fileName) + "; " + extendedParameter("name", fileName));
        header("Content-Transfer-Encoding", "base64");
        header("Content-Disposition", "attachment; " + extendedParameter("filename", fileName));
        out += kLineEnd;
        out += base64Lines(QByteArray(reinterpret_cast<const char*>(attachment.data.data()), qsizetype(attachment.data.size())));
    }
    out += "--" + boundary + "--" + kLineEnd;
    return out;
}
