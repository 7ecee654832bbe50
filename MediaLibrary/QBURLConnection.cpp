#include "MediaLibrary/QBURLConnection.h"

std::shared_ptr<QBURLConnection> QBURLConnection::runConnectionWithURL(const QUrl& url, std::shared_ptr<QBURLConnectionDelegate> delegate,
    const std::string& userObject)
{
    auto connection = std::make_shared<QBURLConnection>();
    connection->m_delegate = std::move(delegate);
    connection->m_userObject = userObject;
    connection->loadURL(url);
    return connection;
}

void QBURLConnection::loadURL(const QUrl& url)
{
    if (m_connection)
        m_connection->cancel();
    m_data.clear();
    // The completion holds this object until it has reported.
    auto self = shared_from_this();
    m_connection = URLConnection::start(url, timeoutSeconds, [self](const Value::Data& data, const std::optional<URLConnection::Error>& error) {
        self->m_connection.reset();
        self->m_data = data;
        // The delegate is let go after the report, which ends the pair's hold on each other.
        auto delegate = std::move(self->m_delegate);
        if (delegate)
            delegate->urlConnectionDidFinishWithError(*self, error);
    });
}

void QBURLConnection::cancel()
{
    if (m_connection)
        m_connection->cancel();
    m_connection.reset();
}
