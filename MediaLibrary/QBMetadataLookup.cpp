/*
 * Builds request and banner addresses on a service's base URL and copies reply values into result
 * records.
 */
#include "MediaLibrary/QBMetadataLookup.h"

std::string QBMetadataLookup::escaped(const std::string& value)
{
    // Qt leaves only unreserved characters as they are, so "Tom & Jerry" becomes
    // "Tom%20%26%20Jerry" and "/" becomes "%2F".
    return QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
}

QUrl QBMetadataLookup::requestURL(const QUrl& base, const std::string& path)
{
    // The path is already escaped; reading it encoded keeps "%2F" and "%26" what they are.
    QByteArray text = base.toEncoded(QUrl::StripTrailingSlash) + QByteArray::fromStdString(path);
    // In strict mode, text that is not a well-formed address gives an invalid URL instead of being
    // silently corrected.
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

std::string QBMetadataLookup::bannerURL(const QUrl& base, const std::string& fileName)
{
    // "/" is kept, so a name such as "episodes/1 a.jpg" keeps its path segments and becomes
    // "episodes/1%20a.jpg".
    QByteArray name = QUrl::toPercentEncoding(QString::fromStdString(fileName), "/");
    return (base.toEncoded(QUrl::StripTrailingSlash) + "/banners/" + name).toStdString();
}

URLConnection::Error QBMetadataLookup::notConfigured()
{
    return { URLConnection::Error::Kind::BadAddress, 0, "the metadata service is not configured" };
}

void QBMetadataLookup::copyString(const QBXMLReply& reply, xmlNodePtr node, const char* xpath, Record& record, const char* key,
    const std::optional<std::string>& fallback)
{
    if (auto value = reply.stringValueForXPath(node, xpath))
        record[key] = *value;
    else if (fallback)
        record[key] = *fallback;
}

void QBMetadataLookup::copyYear(const QBXMLReply& reply, xmlNodePtr node, const char* xpath, Record& record, const char* key)
{
    auto text = reply.stringValueForXPath(node, xpath);
    auto year = text ? QBXMLReply::yearOfDate(*text) : std::nullopt;
    record[key] = year.value_or(std::string());
}
