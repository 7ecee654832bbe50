#include "HTTPServer.h"

#include "HTTPConnection.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/net/NetworkInterfaces.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

HTTPServer::HTTPServer()
    : m_connectionClass(&HTTPConnection::create)
{
}

std::shared_ptr<HTTPServer> HTTPServer::create()
{
    auto server = std::shared_ptr<HTTPServer>(new HTTPServer);
    std::weak_ptr<HTTPServer> weakServer = server;
    server->m_connectionDidDieObserver = NotificationCenter::defaultCenter().addObserver(
        "HTTPConnectionDidDie", [weakServer](const Notification& notification) {
            if (auto self = weakServer.lock())
                self->connectionDidDie(notification);
        });
    return server;
}

HTTPServer::~HTTPServer()
{
    stop();
}

void HTTPServer::setTXTRecordDictionary(std::map<std::string, std::string> dictionary)
{
    m_txtRecordDictionary = std::move(dictionary);
    if (m_netService)
        m_netService->setTXTRecordData(NetService::dataFromTXTRecordDictionary(m_txtRecordDictionary));
}

std::string HTTPServer::uploadDirectory()
{
    return Paths::temporaryDirectory() + "/HTTPUploads";
}

void HTTPServer::clearUploadDirectory()
{
    std::error_code error;
    auto folder = uploadDirectory();
    fs::remove_all(folder, error);
    fs::create_directories(folder, error);
    fs::permissions(folder, fs::perms::owner_all, error);
}

bool HTTPServer::start(std::string* error)
{
    if (m_socket) {
        if (error)
            *error = "the server is already running";
        return false;
    }
    clearUploadDirectory();
    auto socket = AsyncSocket::create(weak_from_this());
    std::string reason;
    if (!socket->acceptOnPort(m_port, &reason, m_interfaceAddress)) {
        logFormat("Failed to start HTTP Server: %@", reason);
        if (error)
            *error = reason;
        return false;
    }
    m_socket = socket;
    m_port = socket->localPort();
    logFormat("Started HTTP server on port %hu", m_port);

    if (!m_type.empty()) {
        m_netService = NetService::create(m_domain, m_type, m_name, m_port);
        m_netService->setDelegate(weak_from_this());
        if (!m_txtRecordDictionary.empty())
            m_netService->setTXTRecordData(NetService::dataFromTXTRecordDictionary(m_txtRecordDictionary));
        m_publication = Publication::Publishing;
        m_netService->publish();
    }
    return true;
}

bool HTTPServer::stop()
{
    if (m_netService) {
        m_netService->stop();
        m_netService.reset();
    }
    m_publication = Publication::None;
    if (m_socket) {
        m_socket->disconnect();
        m_socket.reset();
    }
    auto connections = std::move(m_connections);
    m_connections.clear();
    for (auto& connection : connections)
        connection->close();
    return true;
}

std::optional<std::string> HTTPServer::hostName() const
{
    std::string error;
    auto interfaces = NetworkInterfaces::list(&error);
    if (!interfaces) {
        logFormat("cannot read the network interfaces: %@", error);
        return std::nullopt;
    }
    auto address = NetworkInterfaces::ipv4Address(*interfaces, NetworkInterfaces::wifiInterfaceName(*interfaces));
    if (address)
        logFormat("hostname:%@", *address);
    return address;
}

void HTTPServer::socketDidAcceptNewSocket(AsyncSocket&, std::shared_ptr<AsyncSocket> newSocket)
{
    if (m_connections.size() >= kMaxConnections) {
        newSocket->disconnect();
        return;
    }
    if (auto connection = m_connectionClass(std::move(newSocket), shared_from_this()))
        m_connections.push_back(std::move(connection));
}

void HTTPServer::connectionDidDie(const Notification& notification)
{
    std::erase_if(m_connections, [&](auto& connection) { return connection.get() == notification.object.get(); });
}

void HTTPServer::netServiceDidPublish(NetService& service)
{
    m_publication = Publication::Published;
    logFormat("Bonjour Service Published: domain(%@) type(%@) name(%@)", service.domain(), service.type(), service.name());
}

void HTTPServer::netServiceDidNotPublish(NetService& service, const Value::Dictionary& errorDict)
{
    m_publication = Publication::Failed;
    logFormat("Failed to Publish Service: domain(%@) type(%@) name(%@)", service.domain(), service.type(), service.name());
    logFormat("Error Dict: %@", Value(errorDict).description());
}
