/*
 * Reads each setting from the user defaults on every call, caching nothing, and checks a service
 * address before anything uses it.
 */
#include "MediaLibrary/QBMetadataSettings.h"

#include "platform/core/UserDefaults.h"

bool QBMetadataSettings::allowNetworkAccess()
{
    // A missing setting counts as false.
    return UserDefaults::standardUserDefaults().boolForKey(allowNetworkAccessKey, false);
}

std::optional<QUrl> QBMetadataSettings::baseURLFromSetting(const std::string& text)
{
    QString address = QString::fromStdString(text).trimmed();
    if (address.isEmpty())
        return std::nullopt;
    if (!address.contains(QStringLiteral("://")))
        address.prepend(QStringLiteral("http://"));
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty() || url.hasQuery()
        || url.hasFragment() || !url.userInfo().isEmpty() || (url.path() != "" && url.path() != "/"))
        return std::nullopt;
    // A lone "/" path is dropped, so the base ends at the host or port.
    url.setPath(QString());
    return url;
}

std::optional<QUrl> QBMetadataSettings::movieServiceBaseURL()
{
    return baseURLFromSetting(UserDefaults::standardUserDefaults().stringForKey(movieServiceAddressKey));
}

std::optional<QUrl> QBMetadataSettings::tvShowServiceBaseURL()
{
    return baseURLFromSetting(UserDefaults::standardUserDefaults().stringForKey(tvShowServiceAddressKey));
}

std::string QBMetadataSettings::movieServiceAPIKey()
{
    return UserDefaults::standardUserDefaults().stringForKey(movieServiceAPIKeyKey);
}

std::string QBMetadataSettings::tvShowServiceAPIKey()
{
    return UserDefaults::standardUserDefaults().stringForKey(tvShowServiceAPIKeyKey);
}
