#pragma once

// The server side of one message centre, on the thread that starts it (the main thread, whose
// run loop delivers its socket events). It accepts only peers that pass the credential check
// (by default: the same user as this process), reads one frame at a time up to the request
// cap, and calls the handler registered for the message's name: a name that is not in the
// table calls nothing and gets the empty reply. A peer that sends garbage or too much is
// disconnected; the others are not disturbed. So is a peer that has not completed a message
// within `idleTimeout` of connecting or of its last reply: a silent peer would otherwise hold
// one of the few slots for good.

#include "platform/core/Value.h"
#include "platform/ipc/PeerCredentials.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QLocalServer;
class QLocalSocket;
class Timer;

class MessageCenterServer {
public:
    // The reply dictionary, or nullopt for a message registered without a reply.
    using Handler = std::function<std::optional<Value>(const std::string& name, const std::optional<Value>& userInfo)>;
    using PeerCheck = std::function<bool(const PeerCredentials&)>;

    // Enough for every client of a home screen at once; more only ever means a runaway peer.
    static constexpr size_t maximumConnections = 64;
    // Our clients send their whole message the moment they connect; ten seconds is plenty
    // even for a client the system has paused for a while.
    static constexpr double idleTimeout = 10.0;

    MessageCenterServer(std::string centerName, std::string socketPath);
    ~MessageCenterServer();

    // Listens at the socket path, replacing a stale socket file but never a live server.
    bool start();
    void registerHandler(const std::string& name, Handler handler);
    void setPeerCheck(PeerCheck check) { m_peerCheck = std::move(check); }

private:
    struct Connection {
        std::string buffer;
        // Ends the connection when no complete message comes in time.
        std::shared_ptr<Timer> deadline;
    };

    void acceptConnections();
    void readFrom(QLocalSocket* socket);
    void drop(QLocalSocket* socket);
    void restartDeadline(QLocalSocket* socket, Connection& connection);
    bool peerIsAllowed(QLocalSocket* socket) const;

    std::string m_centerName;
    std::string m_socketPath;
    std::unique_ptr<QLocalServer> m_server;
    std::map<std::string, Handler> m_handlers;
    std::map<QLocalSocket*, Connection> m_connections;
    PeerCheck m_peerCheck;
};
