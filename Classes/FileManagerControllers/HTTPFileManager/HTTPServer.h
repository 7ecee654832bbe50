#pragma once

// The embedded web server of the Wi-Fi transfer: listens on a TCP port, publishes itself over
// Bonjour, and keeps one HTTPConnection per client until the client goes or the server stops.
// Plain HTTP without authentication: every client that reaches the port is served, so
// connections are capped and each connection guards itself against slow or hostile clients.
// Idle connections cost a descriptor and a little memory, so the cap is in the thousands (the
// process's open-file limit is raised to its hard maximum at start); one client address may
// hold at most half of it. At the cap the server stops accepting and new clients wait in the
// kernel's backlog until a connection goes, rather than being accepted and dropped.
//
// Uploads stream into temporary files in uploadDirectory(), a private folder that start()
// empties, so no upload outlives a crash for longer than the next start.

#include "HTTPResource.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/StreamSocket.h"
#include "platform/net/NetService.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class HTTPConnection;

class HTTPServer : public StreamSocketDelegate, public NetServiceDelegate, public std::enable_shared_from_this<HTTPServer> {
public:
    using ConnectionClass = std::function<std::shared_ptr<HTTPConnection>(std::shared_ptr<StreamSocket>, const std::shared_ptr<HTTPServer>&)>;

    // At most this many clients at once, and fewer when the open-file limit is low: each
    // costs a descriptor and its buffers.
    static constexpr size_t kMaxConnectionsCeiling = 4096;
    // Descriptors kept for everything else the program opens (files served, uploads, the
    // vault, the window).
    static constexpr size_t kReservedDescriptors = 256;

    static std::shared_ptr<HTTPServer> create();
    ~HTTPServer() override;
    HTTPServer(const HTTPServer&) = delete;
    HTTPServer& operator=(const HTTPServer&) = delete;

    const std::string& type() const { return m_type; }
    void setType(std::string type) { m_type = std::move(type); }
    uint16_t port() const { return m_port; }
    void setPort(uint16_t port) { m_port = port; }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& domain() const { return m_domain; }
    void setDomain(std::string domain) { m_domain = std::move(domain); }
    const std::string& documentRoot() const { return m_documentRoot; }
    void setDocumentRoot(std::string documentRoot);
    // The document root without "." and ".." steps or a trailing "/"; empty without a root.
    const std::string& normalizedDocumentRoot() const { return m_normalizedDocumentRoot; }
    // The document root, held open while the server runs, so that a static file is resolved
    // beneath it without opening the root again for every request; -1 when not running.
    int documentRootHandle() const { return m_documentRootHandle; }
    const std::map<std::string, std::string>& txtRecordDictionary() const { return m_txtRecordDictionary; }
    void setTXTRecordDictionary(std::map<std::string, std::string> dictionary);
    void setConnectionClass(ConnectionClass connectionClass) { m_connectionClass = std::move(connectionClass); }
    // The handler for its family of paths ("/files"); without one, every path is static.
    const HTTPResourceClass& resourceClass() const { return m_resourceClass; }
    void setResourceClass(HTTPResourceClass resourceClass) { m_resourceClass = std::move(resourceClass); }
    // The address to listen on; empty (the default) for the Wi-Fi interface's own address, so
    // the server is reachable only where the screen says it is (loopback when the interface
    // is loopback), never on every address of the machine.
    const std::string& interfaceAddress() const { return m_interfaceAddress; }
    void setInterfaceAddress(std::string address) { m_interfaceAddress = std::move(address); }

    // Listens; on success `port` becomes the bound port and the service is published when a
    // type is set. On failure answers false with the reason in `error`.
    bool start(std::string* error = nullptr);
    enum class StartFailure { None, PortInUse, NoAddress, Other };
    // Why the last start() failed.
    StartFailure startFailure() const { return m_startFailure; }
    // Withdraws the service, stops listening and closes every connection. Answers true.
    bool stop();
    bool isRunning() const { return m_socket != nullptr; }
    // The address the running server listens on.
    const std::string& listeningAddress() const { return m_listeningAddress; }

    enum class Publication { None, Publishing, Published, Failed };
    // Where the Bonjour publication stands; a failed one leaves the server serving.
    Publication publication() const { return m_publication; }

    // The IPv4 address of the Wi-Fi interface, or nullopt.
    std::optional<std::string> hostName() const;
    // Whether a Host header value names this server: an address of one of the machine's
    // interfaces (loopback included), "localhost" or the Bonjour host name, with the bound port
    // (which may be left out only on port 80). Main thread.
    bool isOwnHost(std::string_view host) const;
    // The most clients served at once: at most the given number (kMaxConnectionsCeiling unless
    // set), fewer when the open-file limit is low. Set before start().
    size_t maxConnections() const { return m_maxConnections; }
    void setMaxConnections(size_t count) { m_wantedMaxConnections = std::max<size_t>(count, 2); }
    size_t maxConnectionsPerAddress() const { return m_maxConnections / 2; }
    size_t numberOfHTTPConnections() const { return m_connections.size(); }
    const std::vector<std::shared_ptr<HTTPConnection>>& connections() const { return m_connections; }

    // Where connections create their upload files (mode 0700).
    static std::string uploadDirectory();

    // StreamSocketDelegate
    void socketDidAccept(StreamSocket& listener, std::shared_ptr<StreamSocket> newSocket) override;
    // NetServiceDelegate
    void netServiceDidPublish(NetService& service) override;
    void netServiceDidNotPublish(NetService& service, const Value::Dictionary& errorDict) override;

private:
    HTTPServer();
    void connectionDidDie(const Notification& notification);
    void forgetConnection(const HTTPConnection& connection);
    void refreshOwnHostNames() const;
    static void clearUploadDirectory();

    std::shared_ptr<StreamSocket> m_socket;
    std::string m_documentRoot;
    std::string m_normalizedDocumentRoot;
    int m_documentRootHandle { -1 };
    ConnectionClass m_connectionClass;
    HTTPResourceClass m_resourceClass;
    std::shared_ptr<NetService> m_netService;
    Publication m_publication { Publication::None };
    std::string m_domain { "local." };
    std::string m_type;
    std::string m_name;
    uint16_t m_port { 0 };
    std::string m_interfaceAddress;
    std::string m_listeningAddress;
    std::map<std::string, std::string> m_txtRecordDictionary;
    std::vector<std::shared_ptr<HTTPConnection>> m_connections;
    std::unordered_map<std::string, size_t> m_connectionsPerAddress;
    size_t m_wantedMaxConnections { kMaxConnectionsCeiling };
    size_t m_maxConnections { kMaxConnectionsCeiling };
    StartFailure m_startFailure { StartFailure::None };
    // The names a Host may carry, refreshed when one is not found (addresses come and go).
    mutable std::unordered_set<std::string> m_ownHostNames;
    mutable double m_ownHostNamesTime { -1e9 };
    NotificationObserver m_connectionDidDieObserver;
};
