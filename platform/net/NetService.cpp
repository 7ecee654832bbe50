/*
 * Registers one service with the DNS-SD daemon and reads the daemon's answer on the main run loop.
 * publish opens the registration and watches its socket with a QSocketNotifier. When the socket
 * turns readable, readReply lets the library process the reply, which calls registerReply. That
 * either tells the delegate of success or schedules stop and a failure report. Queued work holds
 * only weak pointers, so a service released meanwhile hears nothing, and create puts every
 * instance in a shared_ptr, which weak_from_this and shared_from_this need.
 */
#include "platform/net/NetService.h"

#include "platform/core/RunLoop.h"

#include <QSocketNotifier>
#include <arpa/inet.h>
#include <cstdlib>
#include <dns_sd.h>

void NetServiceDelegate::netServiceDidPublish(NetService&) { }
void NetServiceDelegate::netServiceDidNotPublish(NetService&, const Value::Dictionary&) { }

NetService::NetService(std::string domain, std::string type, std::string name, uint16_t port)
    : m_domain(std::move(domain))
    , m_type(std::move(type))
    , m_name(std::move(name))
    , m_port(port)
{
}

std::shared_ptr<NetService> NetService::create(std::string domain, std::string type, std::string name, uint16_t port)
{
    return std::shared_ptr<NetService>(new NetService(std::move(domain), std::move(type), std::move(name), port));
}

NetService::~NetService()
{
    stop();
}

void NetService::publish()
{
    // A second publish replaces any earlier registration.
    stop();
    // Avahi's compatibility library otherwise warns on standard error at every use.
    setenv("AVAHI_COMPAT_NOWARN", "1", 0);
    // Any interface, no flags and the daemon's own host name are used, and the port goes in
    // network byte order.
    DNSServiceErrorType error = DNSServiceRegister(&m_service, 0, 0, m_name.c_str(), m_type.c_str(),
        m_domain.empty() ? nullptr : m_domain.c_str(), nullptr, htons(m_port), uint16_t(m_txtRecord.size()),
        m_txtRecord.empty() ? nullptr : m_txtRecord.data(),
        [](DNSServiceRef service, DNSServiceFlags flags, DNSServiceErrorType errorCode, const char* name,
            const char* type, const char* domain, void* context) {
            registerReply(service, flags, errorCode, name, type, domain, context);
        },
        this);
    if (error != kDNSServiceErr_NoError) {
        m_service = nullptr;
        std::weak_ptr<NetService> weakSelf = weak_from_this();
        // Reported on a later turn, like replies from the daemon, and only if the service still
        // exists.
        dispatchAsyncMain([weakSelf, error] {
            if (auto self = weakSelf.lock())
                self->reportFailure(error);
        });
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(DNSServiceRefSockFD(m_service), QSocketNotifier::Read);
    std::weak_ptr<NetService> weakSelf = weak_from_this();
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->readReply();
    });
}

void NetService::readReply()
{
    if (!m_service)
        return;
    // The delegate may drop the last owner while the library calls back into this object.
    auto protector = shared_from_this();
    DNSServiceErrorType error = DNSServiceProcessResult(m_service);
    if (error != kDNSServiceErr_NoError) {
        stop();
        reportFailure(error);
    }
}

void NetService::registerReply(DNSServiceRef, unsigned, int errorCode, const char* name, const char*, const char*, void* context)
{
    auto* service = static_cast<NetService*>(context);
    if (errorCode != kDNSServiceErr_NoError) {
        // Stopping inside the library's own callback would free the reference it is using.
        std::weak_ptr<NetService> weakSelf = service->weak_from_this();
        dispatchAsyncMain([weakSelf, errorCode] {
            if (auto self = weakSelf.lock()) {
                self->stop();
                self->reportFailure(errorCode);
            }
        });
        return;
    }
    // The daemon may have renamed the service on a clash, so the name it used is kept.
    if (name)
        service->m_name = name;
    if (auto delegate = service->m_delegate.lock())
        delegate->netServiceDidPublish(*service);
}

void NetService::reportFailure(int errorCode)
{
    Value::Dictionary errorDict {
        { "NetServicesErrorCode", Value(errorCode) },
        { "NetServicesErrorDomain", Value("DNSServiceErrorDomain") },
    };
    if (auto delegate = m_delegate.lock())
        delegate->netServiceDidNotPublish(*this, errorDict);
}

void NetService::stop()
{
    m_notifier.reset();
    // Does nothing when nothing is registered, so the destructor and publish can call it at any
    // time.
    if (m_service) {
        DNSServiceRefDeallocate(m_service);
        m_service = nullptr;
    }
}

bool NetService::setTXTRecordData(const std::string& data)
{
    // The library takes the record's length as a 16-bit number.
    if (data.size() > 65535)
        return false;
    // Kept even while unpublished, so the next publish sends it.
    m_txtRecord = data;
    if (!m_service)
        return true;
    return DNSServiceUpdateRecord(m_service, nullptr, 0, uint16_t(data.size()), data.data(), 0) == kDNSServiceErr_NoError;
}

std::string NetService::dataFromTXTRecordDictionary(const std::map<std::string, std::string>& dictionary)
{
    std::string record;
    for (auto& [key, value] : dictionary) {
        std::string entry = value.empty() ? key : key + "=" + value;
        // A key must be non-empty and free of '=', and an entry must fit one length byte. For
        // example, a=1 and b with an empty value give byte 3 then a=1, then byte 1 then b, in key
        // order.
        if (key.empty() || key.find('=') != std::string::npos || entry.size() > 255)
            continue;
        record += char(entry.size());
        record += entry;
    }
    return record;
}
