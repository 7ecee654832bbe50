#pragma once

// A one-shot download for the lookups that do not keep their own connection: a GET with a
// 15-second time-out whose end goes to the delegate, which this object holds (strongly) until
// it has reported. `userObject` tells a delegate's downloads apart.

#include "MediaLibrary/QBURLConnectionDelegate.h"
#include "platform/core/Value.h"

#include <QUrl>

#include <memory>
#include <string>

class QBURLConnection : public std::enable_shared_from_this<QBURLConnection> {
public:
    static constexpr double timeoutSeconds = 15.0;

    static std::shared_ptr<QBURLConnection> runConnectionWithURL(const QUrl& url, std::shared_ptr<QBURLConnectionDelegate> delegate,
        const std::string& userObject = {});

    // Starts the download, cancelling an earlier one of this object.
    void loadURL(const QUrl& url);
    // Stops the download; nothing is reported.
    void cancel();

    const Value::Data& data() const { return m_data; }
    std::shared_ptr<QBURLConnectionDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<QBURLConnectionDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::string& userObject() const { return m_userObject; }
    void setUserObject(const std::string& userObject) { m_userObject = userObject; }

private:
    Value::Data m_data;
    std::shared_ptr<URLConnection> m_connection;
    std::shared_ptr<QBURLConnectionDelegate> m_delegate;
    std::string m_userObject;
};
