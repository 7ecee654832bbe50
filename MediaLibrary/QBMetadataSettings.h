#pragma once

// Where the movie and TV-series metadata services are and the keys they take. Nothing is
// built in: each value is a user default, and a service whose address is not set is never
// asked. Network use as a whole is off unless "QBAllowNetworkAccess" is set.
//
// An address is "https://host", "http://host" (a port may follow) or a bare host name,
// which means plain HTTP. Keys are secrets: they go into requests and nowhere else.

#include <QUrl>

#include <optional>
#include <string>

class QBMetadataSettings {
public:
    static constexpr const char* allowNetworkAccessKey = "QBAllowNetworkAccess";
    static constexpr const char* movieServiceAddressKey = "QBMovieServiceAddress";
    static constexpr const char* movieServiceAPIKeyKey = "QBMovieServiceAPIKey";
    static constexpr const char* tvShowServiceAddressKey = "QBTVShowServiceAddress";
    static constexpr const char* tvShowServiceAPIKeyKey = "QBTVShowServiceAPIKey";

    static bool allowNetworkAccess();
    // The base address of a service; nullopt when unset or not an http(s) address.
    static std::optional<QUrl> movieServiceBaseURL();
    static std::optional<QUrl> tvShowServiceBaseURL();
    static std::string movieServiceAPIKey();
    static std::string tvShowServiceAPIKey();

    // The base address read from a setting's text.
    static std::optional<QUrl> baseURLFromSetting(const std::string& text);
};
