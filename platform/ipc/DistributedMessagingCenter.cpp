/*
 * Turns a centre name into a socket path in the per-user runtime folder, then hands server work to
 * a MessageCenterServer made on first use and sends to MessageCenterClient. A refused name or
 * folder leaves the path empty. That empty path is what stops the server from starting and makes
 * every send answer nil at once.
 */
#include "platform/ipc/DistributedMessagingCenter.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/ipc/MessageCenterClient.h"

namespace {

// Accepts only a single path component. "..", "/" or an embedded NUL would put the socket outside
// the runtime folder or cut its path short.
bool isUsableName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

}

DistributedMessagingCenter::DistributedMessagingCenter(std::string name, std::string socketPath)
    : m_name(std::move(name))
    , m_socketPath(std::move(socketPath))
{
}

std::shared_ptr<DistributedMessagingCenter> DistributedMessagingCenter::centerNamed(const std::string& name)
{
    std::string path;
    if (isUsableName(name)) {
        auto folder = Paths::runtimeDirectory();
        // Another user who can reach the folder could put a server of their own in our place,
        // or read what we send: without a private folder there is no centre at all.
        if (Paths::isPrivateDirectory(folder))
            path = FileSystem::join(folder, name);
        else
            logFormat("Message centre: %@ is not a private folder; \"%@\" is not available", folder, name);
    }
    // Always a centre, never null: callers learn of a refusal only from its empty socket path.
    return std::make_shared<DistributedMessagingCenter>(name, path);
}

bool DistributedMessagingCenter::runServerOnCurrentThread()
{
    if (m_socketPath.empty()) {
        logFormat("Message centre: refused the name \"%@\"", m_name);
        return false;
    }
    return server().start();
}

void DistributedMessagingCenter::registerForMessageName(const std::string& messageName, Handler handler)
{
    server().registerHandler(messageName, std::move(handler));
}

void DistributedMessagingCenter::setPeerCheck(MessageCenterServer::PeerCheck check)
{
    server().setPeerCheck(std::move(check));
}

MessageCenterServer& DistributedMessagingCenter::server()
{
    // Created on first use, so handlers can be registered before or after the server starts
    // listening.
    if (!m_server)
        m_server = std::make_unique<MessageCenterServer>(m_name, m_socketPath);
    return *m_server;
}

std::optional<Value> DistributedMessagingCenter::sendMessageAndReceiveReplyName(const std::string& messageName, const std::optional<Value>& userInfo) const
{
    if (m_socketPath.empty())
        return std::nullopt;
    return MessageCenterClient::sendAndWait(m_socketPath, messageName, userInfo, m_replyTimeout);
}
