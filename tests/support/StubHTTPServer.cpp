/*
 * Each accepted socket keeps its bytes in a "received" property until the header's blank line
 * arrives, then answers once. The target from the request line is recorded and looked up in the
 * routes. The reply is written with Content-Length and Connection: close, and the socket is
 * disconnected; disconnected sockets delete themselves.
 */
#include "tests/support/StubHTTPServer.h"

#include "platform/core/RunLoop.h"

#include <QTcpSocket>

StubHTTPServer::StubHTTPServer()
    : m_server(std::make_unique<QTcpServer>())
{
    // Port 0 lets the system pick a free port, which port() reads back.
    m_server->listen(QHostAddress::LocalHost, 0);
    QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] {
        // One signal may stand for several waiting connections, so every pending one is taken.
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

StubHTTPServer::~StubHTTPServer() = default;

uint16_t StubHTTPServer::port() const
{
    return m_server->serverPort();
}

std::string StubHTTPServer::baseAddress() const
{
    return "http://127.0.0.1:" + std::to_string(port());
}

void StubHTTPServer::setReply(const std::string& target, Reply reply)
{
    m_replies[target] = std::move(reply);
}

bool StubHTTPServer::waitForRequests(size_t count, double timeoutSeconds)
{
    return RunLoop::runUntil([&] { return m_requests.size() >= count; }, timeoutSeconds);
}

void StubHTTPServer::answer(QTcpSocket* socket)
{
    QByteArray received = socket->property("received").toByteArray() + socket->readAll();
    socket->setProperty("received", received);
    // A request can arrive in pieces, so bytes are kept across calls; the "answered" flag stops
    // bytes arriving later from producing a second reply.
    if (!received.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);
    QList<QByteArray> requestLine = received.left(received.indexOf("\r\n")).split(' ');
    // For example, "GET /feed?x=1 HTTP/1.1" gives "/feed?x=1"; a request line with no space
    // records an empty target.
    std::string target = requestLine.size() >= 2 ? requestLine[1].toStdString() : std::string();
    m_requests.push_back(target);
    auto it = m_replies.find(target);
    Reply reply = it != m_replies.end() ? it->second : Reply { 404, "not found" };
    // A silent route is still recorded in m_requests before returning.
    if (reply.silent)
        return;
    QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Stub\r\nContent-Type: text/xml\r\nContent-Length: "
        + QByteArray::number(qsizetype(reply.body.size())) + "\r\nConnection: close\r\n\r\n" + QByteArray::fromStdString(reply.body);
    socket->write(response);
    socket->disconnectFromHost();
}
