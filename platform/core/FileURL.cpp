#include "platform/core/FileURL.h"

#include <QByteArray>
#include <QUrl>

namespace {

// What QUrl leaves as it is in a path besides the unreserved characters.
constexpr const char* kPathCharacters = "/!$&'()*+,;=:@";

}

std::string FileURL::fromPath(const std::string& path)
{
    const QByteArray bytes = QByteArray::fromStdString(path);
    if (QString::fromUtf8(bytes).toUtf8() == bytes)
        return QUrl::fromLocalFile(QString::fromUtf8(bytes)).toString(QUrl::FullyEncoded).toStdString();
    return "file://" + bytes.toPercentEncoding(kPathCharacters).toStdString();
}

std::optional<std::string> FileURL::toPath(const std::string& url)
{
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid() || !parsed.isLocalFile() || !parsed.host().isEmpty() || parsed.hasQuery() || parsed.hasFragment())
        return std::nullopt;
    // Decoding the encoded path byte by byte keeps bytes that are no UTF-8.
    const std::string path = QByteArray::fromPercentEncoding(parsed.path(QUrl::FullyEncoded).toUtf8()).toStdString();
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}
