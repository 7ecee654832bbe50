#pragma once

#include "platform/net/URLConnection.h"

#include <optional>

class QBURLConnection;

// Hears how a QBURLConnection download ended: no error (the connection's data holds the whole
// reply) or the error.
class QBURLConnectionDelegate {
public:
    virtual ~QBURLConnectionDelegate() = default;
    virtual void urlConnectionDidFinishWithError(QBURLConnection& connection, const std::optional<URLConnection::Error>& error) = 0;
};
