/*
 * Runs the server's life cycle. start() empties the upload folder, sizes the connection cap from
 * the open-file limit, binds to the Wi-Fi address (or the set interface address), opens the
 * document root and publishes the Bonjour service when a type is set; stop() undoes each step and
 * closes every connection. Each accepted socket becomes a connection through the connection class
 * and is counted in total and per peer address. Accepting pauses at the cap, and the
 * "HTTPConnectionDidDie" notification removes a connection and resumes accepting. The server must
 * be made through create(), because the socket and service get it as a weak pointer.
 */
#include "HTTPServer.h"

#include "HTTPConnection.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/net/HeaderText.h"
#include "platform/net/NetworkInterfaces.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// How often at most the machine's addresses are read again for a Host not among them.
constexpr double kOwnHostNamesRefreshInterval = 1.0;

}

// HTTPConnection::create is the default; setConnectionClass() replaces it.
HTTPServer::HTTPServer()
    : m_connectionClass(&HTTPConnection::create)
{
}

std::shared_ptr<HTTPServer> HTTPServer::create()
{
    // make_shared cannot reach the private constructor.
    auto server = std::shared_ptr<HTTPServer>(new HTTPServer);
    // The observer holds the server only weakly, so the notification center never keeps it alive;
    // a notification after the server has gone is ignored.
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
    // A dictionary set while the service is live reaches it at once; otherwise start() applies it.
    if (m_netService)
        m_netService->setTXTRecordData(NetService::dataFromTXTRecordDictionary(m_txtRecordDictionary));
}

void HTTPServer::setDocumentRoot(std::string documentRoot)
{
    m_documentRoot = std::move(documentRoot);
    m_normalizedDocumentRoot.clear();
    if (m_documentRoot.empty())
        return;
    // Normalised as text only, without touching the disk: "/srv/www/./a/../" becomes "/srv/www/",
    // and the loop then strips it to "/srv/www". The "size > 1" test keeps "/" itself.
    m_normalizedDocumentRoot = fs::path(m_documentRoot).lexically_normal().string();
    while (m_normalizedDocumentRoot.size() > 1 && m_normalizedDocumentRoot.back() == '/')
        m_normalizedDocumentRoot.pop_back();
}

std::string HTTPServer::uploadDirectory()
{
    return Paths::temporaryDirectory() + "/HTTPUploads";
}

void HTTPServer::clearUploadDirectory()
{
    std::error_code error;
    auto folder = uploadDirectory();
    // Errors are ignored on purpose here: starting does not depend on the folder being emptied.
    // owner_all gives mode 0700.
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
    uint64_t openFileLimit = StreamSocket::raiseOpenFileLimit();
    // A limit of 10240 gives 9984 affordable, so the cap is min(4096, 9984) = 4096. A limit of 300
    // is not above 512, so it gives 150. The clamp to SIZE_MAX keeps the conversion exact where
    // size_t is narrower.
    size_t affordable = openFileLimit > 2 * kReservedDescriptors ? size_t(std::min<uint64_t>(openFileLimit, SIZE_MAX)) - kReservedDescriptors
                                                                 : size_t(openFileLimit / 2);
    // A floor of 2 keeps maxConnectionsPerAddress(), which is half the cap, at least 1.
    m_maxConnections = std::max<size_t>(2, std::min(m_wantedMaxConnections, affordable));
    std::string address = m_interfaceAddress;
    if (address.empty()) {
        auto wifiAddress = hostName();
        if (!wifiAddress) {
            logLine("Failed to start HTTP Server: the Wi-Fi interface has no IPv4 address");
            m_startFailure = StartFailure::NoAddress;
            if (error)
                *error = "the Wi-Fi interface has no IPv4 address";
            return false;
        }
        address = *wifiAddress;
    }
    auto socket = StreamSocket::create(weak_from_this());
    std::string reason;
    int errorCode = 0;
    if (!socket->listenOnPort(m_port, &reason, address, &errorCode)) {
        logFormat("Failed to start HTTP Server: %@", reason);
        // EADDRINUSE is reported apart so that a caller can offer another port.
        m_startFailure = errorCode == EADDRINUSE ? StartFailure::PortInUse : StartFailure::Other;
        if (error)
            *error = reason;
        return false;
    }
    m_startFailure = StartFailure::None;
    m_socket = socket;
    if (!m_normalizedDocumentRoot.empty())
        m_documentRootHandle = ::open(m_normalizedDocumentRoot.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    m_listeningAddress = address;
    // With m_port at 0 the kernel picks a free port, and this records which one it chose.
    m_port = socket->localPort();
    logFormat("Started HTTP server on port %hu", m_port);

    if (!m_type.empty()) {
        m_netService = NetService::create(m_domain, m_type, m_name, m_port);
        m_netService->setDelegate(weak_from_this());
        if (!m_txtRecordDictionary.empty())
            m_netService->setTXTRecordData(NetService::dataFromTXTRecordDictionary(m_txtRecordDictionary));
        // The state stays at Publishing until a delegate callback sets Published or Failed.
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
        m_socket->close();
        m_socket.reset();
    }
    m_listeningAddress.clear();
    if (m_documentRootHandle >= 0) {
        ::close(m_documentRootHandle);
        m_documentRootHandle = -1;
    }
    // The list is emptied before any connection closes, so a connectionDidDie reached during the
    // closing finds nothing to erase. clear() is needed because a moved-from vector's contents are
    // unspecified.
    auto connections = std::move(m_connections);
    m_connections.clear();
    m_connectionsPerAddress.clear();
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

void HTTPServer::socketDidAccept(StreamSocket& listener, std::shared_ptr<StreamSocket> newSocket)
{
    std::string address = newSocket->peerAddress();
    // operator[] starts a new address at 0. With a cap of 4096, one address may hold 2048
    // connections.
    if (m_connectionsPerAddress[address] >= maxConnectionsPerAddress()) {
        // One client may not take every slot from the others.
        newSocket->close();
        return;
    }
    auto connection = m_connectionClass(std::move(newSocket), shared_from_this());
    if (!connection)
        return;
    // The count is keyed by the connection's own peer address, the same key forgetConnection()
    // decrements.
    ++m_connectionsPerAddress[connection->peerAddress()];
    m_connections.push_back(std::move(connection));
    if (m_connections.size() >= m_maxConnections)
        listener.pauseAccepting();
}

void HTTPServer::connectionDidDie(const Notification& notification)
{
    auto found = std::find_if(m_connections.begin(), m_connections.end(),
        [&](auto& connection) { return connection.get() == notification.object.get(); });
    if (found == m_connections.end())
        return;
    // The connection is moved out before the erase, so it stays alive while forgetConnection()
    // reads its address.
    auto connection = std::move(*found);
    m_connections.erase(found);
    forgetConnection(*connection);
}

void HTTPServer::forgetConnection(const HTTPConnection& connection)
{
    auto count = m_connectionsPerAddress.find(connection.peerAddress());
    // The entry is erased at zero so the map does not keep every client that has ever connected.
    if (count != m_connectionsPerAddress.end() && --count->second == 0)
        m_connectionsPerAddress.erase(count);
    if (m_socket && m_connections.size() < m_maxConnections)
        m_socket->resumeAccepting();
}

bool HTTPServer::isOwnHost(std::string_view host) const
{
    auto field = parseHostField(host);
    // Without a port the Host means port 80.
    if (!field || field->port.value_or(80) != m_port)
        return false;
    if (m_ownHostNames.contains(field->name))
        return true;
    // An address that came up since the last look (a network joined meanwhile).
    if (Clock::now() - m_ownHostNamesTime < kOwnHostNamesRefreshInterval)
        return false;
    refreshOwnHostNames();
    return m_ownHostNames.contains(field->name);
}

void HTTPServer::refreshOwnHostNames() const
{
    m_ownHostNamesTime = Clock::now();
    m_ownHostNames = { "localhost" };
    // The zeroed buffer and the size minus one keep the name terminated even when gethostname
    // truncates it.
    char name[256] = {};
    if (::gethostname(name, sizeof(name) - 1) == 0 && name[0])
        m_ownHostNames.insert(lowercasedASCII(std::string(name) + ".local"));
    // If the interfaces cannot be listed, the set holds only "localhost" and the Bonjour name.
    if (auto interfaces = NetworkInterfaces::list()) {
        for (const auto& interface : *interfaces)
            m_ownHostNames.insert(lowercasedASCII(interface.address));
    }
}

void HTTPServer::netServiceDidPublish(NetService& service)
{
    m_publication = Publication::Published;
    logFormat("Bonjour Service Published: domain(%@) type(%@) name(%@)", service.domain(), service.type(), service.name());
}

void HTTPServer::netServiceDidNotPublish(NetService& service, const Value::Dictionary& errorDict)
{
    // The server keeps serving; only the Bonjour announcement is missing.
    m_publication = Publication::Failed;
    logFormat("Failed to Publish Service: domain(%@) type(%@) name(%@)", service.domain(), service.type(), service.name());
    logFormat("Error Dict: %@", Value(errorDict).description());
}
