#pragma once

// The named message centre that lets two processes of the same user talk: one runs the
// server of a centre and registers handlers by message name; any other sends a message with
// an optional user-info dictionary and waits for the reply dictionary.
//
// A centre is a local stream socket named after it in the per-user runtime folder (mode 0700).
// Each message and reply is one length-prefixed binary property list (MessageFrame.h). The
// server dispatches on the main run loop, one message at a time, only to the names registered
// in its table, and only for peers of the same user; a client speaks only to a server of its
// own user. A send always returns: nil when no server runs, when the reply does not come
// within the reply time-out, and when what comes is garbage.
//
// Sends may come from any thread and several at once; the server and its handlers belong to
// the thread that started it.

#include "platform/core/Value.h"
#include "platform/ipc/MessageCenterServer.h"

#include <memory>
#include <optional>
#include <string>

class DistributedMessagingCenter {
public:
    using Handler = MessageCenterServer::Handler;

    // A blocked sender waits at most this long: long enough for a busy main thread on the
    // other side to get round to answering, short enough that a hung peer costs the user a
    // moment rather than the application.
    static constexpr double defaultReplyTimeout = 3.0;

    // The centre named `name`, with its socket in the runtime folder as it is now. A name that
    // cannot be a file name (empty, ".", "..", or containing "/"), or a runtime folder that is
    // not private to this user (owner and mode 0700), gives a centre whose sends answer nil
    // and whose server does not start.
    static std::shared_ptr<DistributedMessagingCenter> centerNamed(const std::string& name);

    const std::string& name() const { return m_name; }
    const std::string& socketPath() const { return m_socketPath; }

    // Server side: starts listening on the current thread's run loop. False when another
    // server of the name is running or the socket cannot be made.
    bool runServerOnCurrentThread();
    // `handler` answers a reply dictionary, or nullopt for a message without a reply (the
    // sender then reads nil).
    void registerForMessageName(const std::string& messageName, Handler handler);
    // Replaces the same-user rule; for tests of the refusal path.
    void setPeerCheck(MessageCenterServer::PeerCheck check);

    // Client side: the reply dictionary, or nil (see above). `userInfo` nullopt sends none.
    std::optional<Value> sendMessageAndReceiveReplyName(const std::string& messageName, const std::optional<Value>& userInfo = std::nullopt) const;
    void setReplyTimeout(double seconds) { m_replyTimeout = seconds; }
    double replyTimeout() const { return m_replyTimeout; }

    DistributedMessagingCenter(std::string name, std::string socketPath);

private:
    MessageCenterServer& server();

    std::string m_name;
    std::string m_socketPath;
    double m_replyTimeout { defaultReplyTimeout };
    std::unique_ptr<MessageCenterServer> m_server;
};
