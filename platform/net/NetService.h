#pragma once

// Publication of a service over Bonjour (DNS-SD), through Avahi's dns_sd compatibility
// library. The library talks to avahi-daemon over a socket; its replies are read on the main
// run loop, and the delegate hears whether the publication succeeded. A machine without a
// running avahi-daemon simply fails to publish.

#include "platform/core/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class NetService;
class QSocketNotifier;
typedef struct _DNSServiceRef_t* DNSServiceRef;

class NetServiceDelegate {
public:
    virtual ~NetServiceDelegate() = default;
    virtual void netServiceDidPublish(NetService& service);
    // `errorDict` holds "NetServicesErrorCode" (the DNS-SD error number) and
    // "NetServicesErrorDomain".
    virtual void netServiceDidNotPublish(NetService& service, const Value::Dictionary& errorDict);
};

class NetService : public std::enable_shared_from_this<NetService> {
public:
    // An empty name lets the daemon pick the machine's own name.
    static std::shared_ptr<NetService> create(std::string domain, std::string type, std::string name, uint16_t port);
    ~NetService();
    NetService(const NetService&) = delete;
    NetService& operator=(const NetService&) = delete;

    void setDelegate(std::weak_ptr<NetServiceDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::string& domain() const { return m_domain; }
    const std::string& type() const { return m_type; }
    // After publication, the name the daemon registered (it may add a number on a clash).
    const std::string& name() const { return m_name; }
    uint16_t port() const { return m_port; }

    // Asynchronous: the delegate hears the result on a later turn of the run loop.
    void publish();
    void stop();
    // Replaces the service's TXT record (also while published).
    bool setTXTRecordData(const std::string& data);

    // The TXT record form of a dictionary: one "key=value" string per entry, each prefixed
    // with its length; entries too long for one string are left out.
    static std::string dataFromTXTRecordDictionary(const std::map<std::string, std::string>& dictionary);

private:
    NetService(std::string domain, std::string type, std::string name, uint16_t port);
    static void registerReply(DNSServiceRef service, unsigned flags, int errorCode, const char* name,
        const char* type, const char* domain, void* context);
    void reportFailure(int errorCode);
    void readReply();

    std::string m_domain;
    std::string m_type;
    std::string m_name;
    uint16_t m_port { 0 };
    std::string m_txtRecord;
    std::weak_ptr<NetServiceDelegate> m_delegate;
    DNSServiceRef m_service { nullptr };
    std::unique_ptr<QSocketNotifier> m_notifier;
};
