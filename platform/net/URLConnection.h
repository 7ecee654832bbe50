#pragma once

// A one-shot HTTP GET over Qt Network on the main run loop: the reply's bytes, or an error,
// reach the completion on the main thread, once. The time-out runs on the run-loop clock (a
// test advances it); a reply past `maximumBytes` is cut off and fails, so a hostile server
// cannot fill memory. A status outside 2xx is a failure: an error page is no answer.
// Redirects are followed only where they do not go from https to http.
//
// Addresses may carry keys in their query: nothing here logs them.

#include "platform/core/Value.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QNetworkReply;
class Timer;

class URLConnection : public std::enable_shared_from_this<URLConnection> {
public:
    struct Error {
        enum class Kind { Network, TimedOut, TooLarge, HTTPStatus, BadAddress };
        Kind kind { Kind::Network };
        int httpStatus { 0 };
        std::string description;
    };
    using Completion = std::function<void(const Value::Data& data, const std::optional<Error>& error)>;

    // A reply bigger than this is refused unless the caller says otherwise.
    static constexpr size_t defaultMaximumBytes = 8 * 1024 * 1024;

    // Starts the request at once. The connection keeps itself alive until it reports or is
    // cancelled; keep the returned pointer only to cancel it.
    static std::shared_ptr<URLConnection> start(const QUrl& url, double timeoutSeconds, Completion completion,
        size_t maximumBytes = defaultMaximumBytes);

    ~URLConnection();
    // Stops the request; nothing is reported.
    void cancel();

private:
    URLConnection() = default;
    void finish(const std::optional<Error>& error);

    QNetworkReply* m_reply { nullptr };
    std::shared_ptr<Timer> m_timeout;
    Completion m_completion;
    Value::Data m_data;
    size_t m_maximumBytes { defaultMaximumBytes };
    std::shared_ptr<URLConnection> m_keepAlive;
};
