#include "platform/ipc/MessageCenterClient.h"

#include "platform/core/Log.h"
#include "platform/ipc/MessageFrame.h"
#include "platform/ipc/PeerCredentials.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

class SocketDescriptor {
public:
    explicit SocketDescriptor(int descriptor) : m_descriptor(descriptor) { }
    ~SocketDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    SocketDescriptor(const SocketDescriptor&) = delete;
    SocketDescriptor& operator=(const SocketDescriptor&) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

// Waits for `events` until the deadline; false on time-out or error. The wait lasts its full
// time: the remaining time goes to the kernel to the nanosecond, and a poll that comes back
// before the deadline (the kernel's clock and ours need not agree) waits for the rest.
bool waitFor(int descriptor, short events, SteadyClock::time_point deadline)
{
    for (;;) {
        const auto remaining = deadline - SteadyClock::now();
        if (remaining <= SteadyClock::duration::zero())
            return false;
        const auto slice = std::min<SteadyClock::duration>(remaining, std::chrono::seconds(60));
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(slice);
        const timespec timeout { time_t(seconds.count()), long(std::chrono::duration_cast<std::chrono::nanoseconds>(slice - seconds).count()) };
        pollfd entry { descriptor, events, 0 };
        int ready = ::ppoll(&entry, 1, &timeout, nullptr);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;
        if (ready < 0)
            return false;
        // A hang-up with bytes still to read counts as readable: read() finds the end.
        return (entry.revents & (events | POLLHUP)) != 0 && !(entry.revents & (POLLERR | POLLNVAL));
    }
}

// A non-blocking socket connected to `path`; -1 when nobody listens there.
int connectTo(const std::string& path, SteadyClock::time_point deadline)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0)
        return -1;
    if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return descriptor;
    // A full backlog answers EAGAIN at once on a local socket; that server is not answering.
    if (errno == EINPROGRESS && waitFor(descriptor, POLLOUT, deadline)) {
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            return descriptor;
    }
    ::close(descriptor);
    return -1;
}

bool writeAll(int descriptor, const Value::Data& bytes, SteadyClock::time_point deadline)
{
    size_t written = 0;
    while (written < bytes.size()) {
        auto count = ::send(descriptor, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (count > 0) {
            written += size_t(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(descriptor, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

bool readExactly(int descriptor, uint8_t* buffer, size_t length, SteadyClock::time_point deadline)
{
    size_t got = 0;
    while (got < length) {
        auto count = ::recv(descriptor, buffer + got, length - got, 0);
        if (count > 0) {
            got += size_t(count);
            continue;
        }
        if (count == 0)
            return false;
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(descriptor, POLLIN, deadline))
            continue;
        return false;
    }
    return true;
}

SteadyClock::time_point deadlineAfter(double seconds)
{
    return SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds > 0 ? seconds : 0));
}

}

std::optional<Value> MessageCenterClient::sendAndWait(const std::string& socketPath, const std::string& name,
    const std::optional<Value>& userInfo, double timeoutSeconds)
{
    auto deadline = deadlineAfter(timeoutSeconds);
    SocketDescriptor socket(connectTo(socketPath, deadline));
    if (socket.get() < 0)
        return std::nullopt;
    // The kernel's word on who listens: a server of another user would read our requests and
    // could answer anything, so it is not spoken to at all.
    auto server = PeerCredentials::ofSocket(socket.get());
    if (!server || server->uid != ::geteuid()) {
        if (server)
            logFormat("Message centre: refused a server of user %d (process %d)", int64_t(server->uid), int64_t(server->pid));
        else
            logLine("Message centre: refused a server whose credentials cannot be read");
        return std::nullopt;
    }
    if (!writeAll(socket.get(), MessageFrame::encode(MessageFrame::requestEnvelope(name, userInfo)), deadline))
        return std::nullopt;
    uint8_t header[MessageFrame::headerSize];
    if (!readExactly(socket.get(), header, sizeof header, deadline))
        return std::nullopt;
    auto length = MessageFrame::bodyLength(header);
    if (length > MessageFrame::maximumReplySize)
        return std::nullopt;
    Value::Data body(length);
    if (!readExactly(socket.get(), body.data(), body.size(), deadline))
        return std::nullopt;
    return MessageFrame::decodeReply(body);
}

bool MessageCenterClient::isServerListening(const std::string& socketPath)
{
    SocketDescriptor socket(connectTo(socketPath, deadlineAfter(1.0)));
    return socket.get() >= 0;
}
