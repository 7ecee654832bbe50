/*
 * Accepts local connections for one centre and keeps a byte buffer and an idle timer for each
 * accepted socket in m_connections. acceptConnections vets each peer and registers it. readFrom
 * cuts frames out of the buffer, calls the handler registered for the name and writes the reply.
 * drop is the one path that forgets a connection, and both the idle timer and the socket's
 * disconnected signal lead to it. The sockets belong to this object, not to the QLocalServer, so
 * the destructor deletes any still open.
 */
#include "platform/ipc/MessageCenterServer.h"

#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/ipc/MessageCenterClient.h"
#include "platform/ipc/MessageFrame.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

MessageCenterServer::MessageCenterServer(std::string centerName, std::string socketPath)
    : m_centerName(std::move(centerName))
    , m_socketPath(std::move(socketPath))
    , m_peerCheck([](const PeerCredentials& peer) { return peer.uid == ::geteuid(); })
{
}

MessageCenterServer::~MessageCenterServer()
{
    // Timers are invalidated first so none fires into a destroyed server. Signals are disconnected
    // before abort so its disconnected signal cannot re-enter drop while this loop walks the map.
    for (auto& [socket, connection] : m_connections) {
        if (connection.deadline)
            connection.deadline->invalidate();
        socket->disconnect();
        socket->abort();
        delete socket;
    }
    if (m_server)
        m_server->close();
}

bool MessageCenterServer::start()
{
    if (m_server)
        return true;
    // Checked before the socket file is removed: removing it under a live server would cut that
    // server off from new clients.
    if (MessageCenterClient::isServerListening(m_socketPath)) {
        logFormat("%@: another server is already running", m_centerName);
        return false;
    }
    // Left behind by a server that ended without closing.
    QLocalServer::removeServer(QString::fromStdString(m_socketPath));
    auto server = std::make_unique<QLocalServer>();
    // UserAccessOption limits the socket file to this user, in addition to the credential check on
    // each peer.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(QString::fromStdString(m_socketPath))) {
        logFormat("%@: cannot listen: %@", m_centerName, server->errorString().toStdString());
        return false;
    }
    QObject::connect(server.get(), &QLocalServer::newConnection, [this] { acceptConnections(); });
    m_server = std::move(server);
    return true;
}

void MessageCenterServer::registerHandler(const std::string& name, Handler handler)
{
    m_handlers[name] = std::move(handler);
}

bool MessageCenterServer::peerIsAllowed(QLocalSocket* socket) const
{
    auto peer = PeerCredentials::ofSocket(int(socket->socketDescriptor()));
    if (!peer) {
        logFormat("%@: refused a peer whose credentials cannot be read", m_centerName);
        return false;
    }
    if (!m_peerCheck(*peer)) {
        logFormat("%@: refused a peer of user %d (process %d)", m_centerName, int64_t(peer->uid), int64_t(peer->pid));
        return false;
    }
    return true;
}

void MessageCenterServer::acceptConnections()
{
    while (auto socket = m_server->nextPendingConnection()) {
        // The server parents its sockets; we own them from here on.
        socket->setParent(nullptr);
        // With 64 connections already open, the 65th peer is refused outright, as is any peer the
        // check rejects.
        if (m_connections.size() >= maximumConnections || !peerIsAllowed(socket)) {
            socket->abort();
            delete socket;
            continue;
        }
        // operator[] creates the connection entry here. readFrom is called at once because bytes
        // may have arrived before the readyRead connection existed.
        restartDeadline(socket, m_connections[socket]);
        QObject::connect(socket, &QLocalSocket::readyRead, [this, socket] { readFrom(socket); });
        QObject::connect(socket, &QLocalSocket::disconnected, [this, socket] { drop(socket); });
        readFrom(socket);
    }
}

void MessageCenterServer::restartDeadline(QLocalSocket* socket, Connection& connection)
{
    if (connection.deadline)
        connection.deadline->invalidate();
    // Captures the raw socket; drop and the destructor invalidate this timer before the socket
    // goes away.
    connection.deadline = Timer::singleShot(idleTimeout, [this, socket] {
        logFormat("%@: dropped a peer that sent no message for %d s", m_centerName, int(idleTimeout));
        drop(socket);
    });
}

void MessageCenterServer::drop(QLocalSocket* socket)
{
    auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    if (found->second.deadline)
        found->second.deadline->invalidate();
    m_connections.erase(found);
    socket->disconnect();
    socket->abort();
    // deleteLater, because drop can run inside one of the socket's own signals.
    socket->deleteLater();
}

void MessageCenterServer::readFrom(QLocalSocket* socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    auto bytes = socket->readAll();
    it->second.buffer.append(bytes.constData(), size_t(bytes.size()));
    // Looked up afresh for every frame: a handler may run the loop, and the peer may go.
    for (it = m_connections.find(socket); it != m_connections.end() && it->second.buffer.size() >= MessageFrame::headerSize;
         it = m_connections.find(socket)) {
        auto& buffer = it->second.buffer;
        auto length = MessageFrame::bodyLength(reinterpret_cast<const uint8_t*>(buffer.data()));
        // Checked before waiting for the body, so a header announcing 300000 bytes (over the
        // 262144 cap) drops the peer without buffering any of it.
        if (length > MessageFrame::maximumRequestSize) {
            logFormat("%@: dropped a peer announcing a %u-byte message", m_centerName, uint64_t(length));
            drop(socket);
            return;
        }
        // A partial body stays in the buffer; the next readyRead appends the rest and re-enters
        // this loop.
        if (buffer.size() < MessageFrame::headerSize + length)
            return;
        Value::Data body(buffer.begin() + MessageFrame::headerSize, buffer.begin() + MessageFrame::headerSize + length);
        buffer.erase(0, MessageFrame::headerSize + length);
        auto request = MessageFrame::decodeRequest(body);
        if (!request) {
            logFormat("%@: dropped a peer sending garbage", m_centerName);
            drop(socket);
            return;
        }
        std::optional<Value> reply;
        auto handler = m_handlers.find(request->name);
        if (handler != m_handlers.end())
            reply = handler->second(request->name, request->userInfo);
        else
            logFormat("%@: no handler for message %@", m_centerName, request->name);
        // An unknown name leaves reply empty, which still gets a {} reply frame, so the client
        // reads nil instead of waiting out its time-out. The handler may have dropped this peer,
        // hence the fresh lookup.
        auto answered = m_connections.find(socket);
        if (answered == m_connections.end())
            return;
        // Before writing: a peer that has gone away is dropped during the write itself.
        restartDeadline(socket, answered->second);
        auto frame = MessageFrame::encode(MessageFrame::replyEnvelope(reply));
        socket->write(reinterpret_cast<const char*>(frame.data()), qint64(frame.size()));
        socket->flush();
    }
}
