#pragma once

// A canned-reply HTTP server on 127.0.0.1 (port 0) for tests of HTTP clients that run on the
// main run loop. Each route (the request target exactly as sent, path and query) answers
// with its status and body; a route marked silent reads the request and never answers, so a
// client's time-out can be tested. Every request target that arrives is recorded.

#include <QByteArray>
#include <QTcpServer>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class StubHTTPServer {
public:
    struct Reply {
        int status { 200 };
        std::string body;
        bool silent { false };
    };

    StubHTTPServer();
    ~StubHTTPServer();

    uint16_t port() const;
    // "http://127.0.0.1:<port>".
    std::string baseAddress() const;

    void setReply(const std::string& target, Reply reply);
    // Targets with no reply set get 404.
    const std::vector<std::string>& requests() const { return m_requests; }
    // Runs the main loop until `count` requests have arrived (or a few seconds pass).
    bool waitForRequests(size_t count, double timeoutSeconds = 5);

private:
    void answer(class QTcpSocket* socket);

    std::unique_ptr<QTcpServer> m_server;
    std::map<std::string, Reply> m_replies;
    std::vector<std::string> m_requests;
};
