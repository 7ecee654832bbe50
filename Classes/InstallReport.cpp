/*
 * Reads the report's settings from the environment, builds the request address from them, and
 * sends the request, running the run loop until the reply finishes or the timeout passes. The
 * address, the digest and the send each give up as soon as a setting is missing.
 */
#include "Classes/InstallReport.h"

#include "platform/core/DeviceIdentifier.h"
#include "platform/core/Digest.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

std::string environment(const char* name)
{
    // An unset variable gives an empty string, which requestURL treats as a missing setting.
    const char* value = std::getenv(name);
    return value ? value : "";
}

}

InstallReport::Settings InstallReport::settingsFromEnvironment()
{
    Settings settings;
    settings.serviceAddress = environment("QUELVARIN_INSTALL_REPORT_ADDRESS");
    settings.storeIdentifier = environment("QUELVARIN_STORE_IDENTIFIER");
    auto secret = environment("QUELVARIN_INSTALL_REPORT_SECRET");
    bool ok = false;
    // A secret that is not a decimal integer, such as "12a" or an empty string, leaves secret
    // unset, so no digest and no request are made.
    auto number = QString::fromStdString(secret).toLongLong(&ok);
    if (ok)
        settings.secret = number;
    return settings;
}

std::optional<std::string> InstallReport::hashedUUIDandAppSecret(const std::string& deviceIdentifier) const
{
    if (!m_settings.secret)
        return std::nullopt;
    // For identifier "ABC" and secret 42 the digest is taken over "ABC42".
    auto digest = md5Hex(deviceIdentifier + std::to_string(*m_settings.secret));
    std::transform(digest.begin(), digest.end(), digest.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return digest;
}

std::optional<std::string> InstallReport::requestURL(const std::string& deviceIdentifier) const
{
    auto digest = hashedUUIDandAppSecret(deviceIdentifier);
    QUrl base(QString::fromStdString(m_settings.serviceAddress));
    // An empty or relative address gives a URL without a scheme and is refused here.
    if (!digest || m_settings.storeIdentifier.empty() || !base.isValid() || base.scheme().isEmpty())
        return std::nullopt;
    auto url = base.resolved(QUrl("redeem.php"));
    QUrlQuery query;
    query.addQueryItem("uuid", QString::fromStdString(deviceIdentifier));
    query.addQueryItem("appid", QString::fromStdString(m_settings.storeIdentifier));
    query.addQueryItem("k", QString::fromStdString(*digest));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

bool InstallReport::send() const
{
    auto url = requestURL(DeviceIdentifier::uniqueIdentifier());
    if (!url) {
        logLine("Install report: not configured");
        return false;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QString::fromStdString(*url)));
    request.setTransferTimeout(int(RequestTimeout * 1000));
    // The reply is declared after the manager, so it is destroyed first.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    RunLoop::runUntil([&] { return reply->isFinished(); }, RequestTimeout);
    // A reply still unfinished after the wait counts as failed; the body is read only to check
    // that it is not empty.
    bool succeeded = reply->isFinished() && reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 && !reply->readAll().isEmpty();
    logLine(succeeded ? "Install report: success" : "Install report: failed");
    return succeeded;
}
