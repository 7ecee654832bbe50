/*
 * Wraps a non-blocking TCP descriptor as either a listener or a connected stream driven by queued
 * operations. A listener is watched by a QSocketNotifier and accepts clients in batches in
 * acceptConnections. Each accepted descriptor is wrapped in a new socket through adopt, which
 * registers it with the shared SocketPoller. Poll events set m_readable and m_writable and run
 * process, which alternates processReads and processWrites until a round completes nothing. Reads
 * pull bytes into one growable buffer through fillBuffer and are matched in
 * completeReadFromBuffer, while writes go out by send or sendfile in performWrite. Queueing calls
 * only record work and defer it through scheduleProcessing, and every error path ends in
 * failWithError and closeNow, which drop all queues and timers.
 */
#include "platform/net/StreamSocket.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/net/SocketPoller.h"

#include <QSocketNotifier>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

// How many clients one wake-up of a listening socket takes in, so a flood of connections
// cannot starve the other sockets of the run loop.
constexpr int kMaxAcceptsPerWakeUp = 64;
// The largest piece handed to sendfile in one call; the kernel takes what fits anyway.
constexpr uint64_t kMaxSendfileChunk = 1 << 30;

// The error the next accept fails with, for tests; 0 for none.
int g_injectedAcceptError = 0;

// Formats the call name with the text of the current errno, so it must run before any other call
// can overwrite errno.
std::string systemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// Called from every constructor; the once flag makes only the first call touch the signal
// disposition.
void ignoreBrokenPipes()
{
    // A write to a socket whose peer has gone must fail with EPIPE, not kill the process;
    // sendfile has no MSG_NOSIGNAL, so the signal is ignored process-wide.
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

}

// Empty defaults let a delegate override only the callbacks it cares about.
void StreamSocketDelegate::socketDidAccept(StreamSocket&, std::shared_ptr<StreamSocket>) { }
void StreamSocketDelegate::socketDidRead(StreamSocket&, std::span<const uint8_t>, long) { }
void StreamSocketDelegate::socketDidWrite(StreamSocket&, long) { }
void StreamSocketDelegate::socketWillCloseWithError(StreamSocket&, const std::string&) { }
void StreamSocketDelegate::socketDidClose(StreamSocket&) { }

StreamSocket::StreamSocket(std::weak_ptr<StreamSocketDelegate> delegate)
    : m_delegate(std::move(delegate))
{
    ignoreBrokenPipes();
}

// Uses new because the constructor is private. Every socket must live in a shared_ptr, since its
// callbacks rely on weak_from_this and shared_from_this.
std::shared_ptr<StreamSocket> StreamSocket::create(std::weak_ptr<StreamSocketDelegate> delegate)
{
    return std::shared_ptr<StreamSocket>(new StreamSocket(std::move(delegate)));
}

StreamSocket::~StreamSocket()
{
    // Running from the destructor, closeNow finds weak_from_this expired and so dispatches no
    // socketDidClose.
    closeNow();
}

bool StreamSocket::listenOnPort(uint16_t port, std::string* error, const std::string& interfaceAddress, int* errorCode)
{
    // Reads errno before closing fd, so close cannot replace the reported code. It always answers
    // false, so each failure path is a single return.
    auto fail = [&](const std::string& reason, int fd) {
        if (errorCode)
            *errorCode = errno;
        if (error)
            *error = reason;
        if (fd >= 0)
            ::close(fd);
        return false;
    };
    // A socket that already holds a descriptor, listening or connected, is refused without being
    // touched.
    if (m_fd >= 0) {
        errno = EISCONN;
        return fail("the socket is already in use", -1);
    }

    sockaddr_storage address {};
    socklen_t addressLength = 0;
    // Both views alias one sockaddr_storage; only the one matching the chosen family is filled in.
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    bool dualStack = interfaceAddress.empty();
    if (dualStack || inet_pton(AF_INET6, interfaceAddress.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        if (dualStack)
            v6->sin6_addr = in6addr_any;
        addressLength = sizeof(sockaddr_in6);
    } else if (inet_pton(AF_INET, interfaceAddress.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        addressLength = sizeof(sockaddr_in);
    } else {
        errno = EINVAL;
        return fail("not an IP address: " + interfaceAddress, -1);
    }

    int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 && dualStack) {
        // No IPv6 on this machine: every IPv4 address then.
        address = {};
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        v4->sin_addr.s_addr = htonl(INADDR_ANY);
        addressLength = sizeof(sockaddr_in);
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    }
    if (fd < 0)
        return fail(systemError("socket"), -1);
    int on = 1;
    int off = 0;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    if (address.ss_family == AF_INET6 && dualStack)
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof(off));
    // The reason is built before fail runs, so errno is still the one left by bind or listen.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), addressLength) != 0) {
        std::string reason = systemError("bind");
        return fail(reason, fd);
    }
    if (::listen(fd, SOMAXCONN) != 0) {
        std::string reason = systemError("listen");
        return fail(reason, fd);
    }

    // State is set only after every step has succeeded, so a failed listen leaves m_fd at -1 and
    // the object reusable.
    m_fd = fd;
    m_listening = true;
    m_readNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    std::weak_ptr<StreamSocket> weakSelf = weak_from_this();
    // The connection captures only a weak reference, so the notifier does not keep a dropped
    // listener alive.
    QObject::connect(m_readNotifier.get(), &QSocketNotifier::activated, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->acceptConnections();
    });
    return true;
}

// The protector keeps this listener alive while socketDidAccept runs, even if the delegate drops
// its last reference there. The loop stops after kMaxAcceptsPerWakeUp clients, once a callback
// closes or pauses the listener, or on the first accept failure; EAGAIN simply ends this wake-up.
void StreamSocket::acceptConnections()
{
    auto protector = shared_from_this();
    for (int i = 0; i < kMaxAcceptsPerWakeUp && isListening() && !m_acceptPaused; ++i) {
        int fd = -1;
        // A test error is consumed once, since exchange resets it to 0, and replaces the accept4
        // call for that single iteration.
        if (int injected = std::exchange(g_injectedAcceptError, 0))
            errno = injected;
        else
            fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The client stays in the backlog and the listener stays readable: waking for
                // it again at once would spin. Try again when descriptors may have come free.
                if (!m_acceptRetryTimer) {
                    std::weak_ptr<StreamSocket> weakSelf = weak_from_this();
                    // When it fires, the timer clears itself before calling updateAcceptWatcher,
                    // so the notifier is enabled again unless accepting is paused.
                    m_acceptRetryTimer = Timer::singleShot(kAcceptRetryDelay, [weakSelf] {
                        if (auto self = weakSelf.lock()) {
                            self->m_acceptRetryTimer.reset();
                            self->updateAcceptWatcher();
                        }
                    });
                    // Disables the notifier now that the retry timer exists, so the still-readable
                    // listener stops waking the loop.
                    updateAcceptWatcher();
                }
            }
            return;
        }
        int on = 1;
        // A response's last segment must not wait for the client's delayed acknowledgement;
        // header and body are joined by MSG_MORE instead.
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        // The new socket starts without a delegate; the owner gives it one through setDelegate.
        auto socket = create();
        // If poller registration fails, adopt closes the socket, so the delegate receives an
        // already closed socket.
        socket->adopt(fd);
        if (auto target = delegate())
            target->socketDidAccept(*this, socket);
    }
}

void StreamSocket::failNextAcceptForTesting(int error)
{
    // The error is one global shared by every listener; the next acceptConnections of any of them
    // consumes it.
    g_injectedAcceptError = error;
}

// Only disables the notifier. A loop already running in acceptConnections checks m_acceptPaused
// each turn and stops after the current client.
void StreamSocket::pauseAccepting()
{
    m_acceptPaused = true;
    updateAcceptWatcher();
}

void StreamSocket::resumeAccepting()
{
    if (!m_acceptPaused)
        return;
    m_acceptPaused = false;
    updateAcceptWatcher();
}

void StreamSocket::updateAcceptWatcher()
{
    // The notifier is on only while neither a pause nor an accept retry is pending. The two are
    // cleared on separate paths, so each of those paths calls this again.
    if (m_readNotifier && m_listening)
        m_readNotifier->setEnabled(!m_acceptPaused && !m_acceptRetryTimer);
}

// Answers 0 when the limit cannot be read, and the old soft limit when raising fails;
// RLIM_INFINITY maps to UINT64_MAX. Example: with a soft limit of 1024 and a hard limit of 4096,
// it answers 4096.
uint64_t StreamSocket::raiseOpenFileLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : uint64_t(limit.rlim_cur);
}

// Turns an accepted descriptor into a connected socket. m_readable and m_writable start true, so
// the first process tries recv and send before any event has arrived.
void StreamSocket::adopt(int fd)
{
    m_fd = fd;
    m_listening = false;
    std::weak_ptr<StreamSocket> weakSelf = weak_from_this();
    m_inPoller = SocketPoller::shared().add(fd, [weakSelf](uint32_t events) {
        if (auto self = weakSelf.lock())
            self->handlePollEvents(events);
    });
    if (!m_inPoller)
        failWithError(systemError("epoll_ctl"));
}

// Hang-up and error count as both readable and writable, so the next recv or send meets the
// condition and closes the socket. While process is running, only the flags are set and that loop
// goes round again. With nothing queued, the flags wait for the next queued operation.
void StreamSocket::handlePollEvents(uint32_t events)
{
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
        m_readable = true;
    if (events & (EPOLLOUT | EPOLLHUP | EPOLLERR))
        m_writable = true;
    if (m_processing) {
        m_eventDuringProcessing = true;
        return;
    }
    if (!m_reads.empty() || !m_writes.empty())
        process();
}

// Answers 0 when closed or when getsockname fails; after listenOnPort(0) it tells which port the
// kernel chose.
uint16_t StreamSocket::localPort() const
{
    sockaddr_storage address {};
    socklen_t length = sizeof(address);
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

std::string StreamSocket::peerAddress() const
{
    sockaddr_storage address {};
    socklen_t length = sizeof(address);
    if (m_fd < 0 || ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr, text, sizeof(text));
    else
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&address)->sin_addr, text, sizeof(text));
    return text;
}

void StreamSocket::readToLength(size_t length, double timeout, long tag)
{
    queueLengthRead(length, false, timeout, tag);
}

void StreamSocket::readAvailable(size_t maxLength, double timeout, long tag)
{
    queueLengthRead(maxLength, true, timeout, tag);
}

// A zero length is dropped rather than queued, as is any read on a closed or listening socket or
// after closeAfterWriting. No callback reports the refusal.
void StreamSocket::queueLengthRead(size_t length, bool upToLength, double timeout, long tag)
{
    if (!isConnected() || m_closeAfterWriting || length == 0)
        return;
    ReadOperation operation;
    operation.length = length;
    operation.upToLength = upToLength;
    operation.timeout = timeout;
    operation.tag = tag;
    m_reads.push_back(std::move(operation));
    scheduleProcessing();
}

void StreamSocket::readToTerminator(std::string terminator, double timeout, size_t maxLength, long tag)
{
    if (!isConnected() || m_closeAfterWriting || terminator.empty())
        return;
    ReadOperation operation;
    operation.toTerminator = true;
    operation.terminator = std::move(terminator);
    // Raised so the terminator alone always fits: a maxLength of 1 with "\r\n" becomes 2.
    operation.maxLength = std::max(maxLength, operation.terminator.size());
    operation.timeout = timeout;
    operation.tag = tag;
    m_reads.push_back(std::move(operation));
    scheduleProcessing();
}

void StreamSocket::waitForBytes(double timeout, long tag)
{
    if (!isConnected() || m_closeAfterWriting)
        return;
    ReadOperation operation;
    // Queued like a one-byte read, but peek keeps the bytes and delivers everything that is
    // buffered.
    operation.peek = true;
    operation.length = 1;
    operation.timeout = timeout;
    operation.tag = tag;
    m_reads.push_back(std::move(operation));
    scheduleProcessing();
}

void StreamSocket::write(std::string bytes, double timeout, long tag)
{
    // Once closeAfterWriting has been called, new writes are refused, so they cannot postpone the
    // close.
    if (!isConnected() || m_closeAfterWriting)
        return;
    WriteOperation operation;
    operation.bytes = std::move(bytes);
    operation.timeout = timeout;
    operation.tag = tag;
    m_writes.push_back(std::move(operation));
    scheduleProcessing();
}

// fd is never closed here, only read until the range is sent. keepAlive is released when the
// operation leaves m_writes, whether it completes or the socket closes.
void StreamSocket::writeFileRange(int fd, uint64_t offset, uint64_t length, double timeout, long tag, std::shared_ptr<void> keepAlive)
{
    if (!isConnected() || m_closeAfterWriting)
        return;
    WriteOperation operation;
    operation.fileDescriptor = fd;
    operation.fileOffset = offset;
    operation.fileRemaining = length;
    operation.keepAlive = std::move(keepAlive);
    operation.timeout = timeout;
    operation.tag = tag;
    m_writes.push_back(std::move(operation));
    scheduleProcessing();
}

void StreamSocket::close()
{
    if (m_fd < 0)
        return;
    closeNow();
}

// On a socket that is not connected this closes at once. Queued reads are dropped now so that only
// writes hold the close back; process closes once m_writes is empty, which is the next run when
// nothing is queued.
void StreamSocket::closeAfterWriting()
{
    if (!isConnected())
        return close();
    m_closeAfterWriting = true;
    m_reads.clear();
    scheduleProcessing();
}

void StreamSocket::scheduleProcessing()
{
    // Inside a callback of this socket the running loop takes the new work up when the
    // callback returns.
    if (m_processing || m_processingScheduled)
        return;
    // The flag collapses many queueing calls within one turn into a single deferred process run.
    m_processingScheduled = true;
    std::weak_ptr<StreamSocket> weakSelf = weak_from_this();
    dispatchAsyncMain([weakSelf] {
        if (auto self = weakSelf.lock()) {
            self->m_processingScheduled = false;
            self->process();
        }
    });
}

// The protector keeps the object alive if a delegate drops its last reference inside a callback.
// Example: a read completes and its callback queues a write; the completion count changed, so a
// second round sends that write, and a third round that completes nothing ends the loop.
void StreamSocket::process()
{
    if (m_processing || !isConnected())
        return;
    auto protector = shared_from_this();
    m_processing = true;
    // Callbacks queue new work; go round until no operation completes any more.
    uint64_t before;
    do {
        before = m_completions;
        m_eventDuringProcessing = false;
        processReads();
        processWrites();
        // closeAfterWriting takes effect only here, after the writes have drained, so the last
        // socketDidWrite comes before the close.
        if (isConnected() && m_closeAfterWriting && m_writes.empty())
            closeNow();
    } while (isConnected() && (m_completions != before || m_eventDuringProcessing));
    m_processing = false;
}

void StreamSocket::processReads()
{
    // Only the front read is worked on. A read that cannot complete stops the queue, so reads
    // finish in the order they were queued.
    while (isConnected() && !m_reads.empty()) {
        ReadOperation& operation = m_reads.front();
        size_t deliverLength = 0;
        std::string error;
        // False with an empty error means more bytes are needed; a non-empty error means the read
        // passed its maxLength.
        if (!completeReadFromBuffer(operation, deliverLength, error)) {
            if (!error.empty())
                return failWithError(error);
            // A terminator read sizes the buffer toward maxLength, so a maximal message can be
            // searched whole. Example: maxLength 8192 still gets the 16384 idle size.
            size_t wanted = operation.toTerminator ? operation.maxLength : operation.length;
            Step step = fillBuffer(wanted);
            // Done means new bytes arrived, so matching is retried on the same front operation.
            if (step == Step::Done)
                continue;
            if (step == Step::Failed)
                return;
            // Waiting for the network: a connection that waits holds no large read-ahead.
            trimIdleBuffer();
            // The deadline is set at the first point a read has to wait, not when it is queued.
            // Later partial arrivals do not extend it.
            if (!m_readWaitStarted) {
                m_readWaitStarted = true;
                startReadDeadline(operation.timeout);
            }
            return;
        }
        // Tag and peek are copied first because pop_front destroys the operation.
        long tag = operation.tag;
        bool consume = !operation.peek;
        m_reads.pop_front();
        ++m_completions;
        // The timer stays armed: a kept-alive connection waits again a moment later, and
        // one timer that re-arms when it fires costs less than one per request.
        m_readWaitStarted = false;
        m_readDeadline = -1;
        // The data stays in the buffer during the call (a callback may only queue work or
        // close, which leaves the buffer alone) and is consumed afterwards.
        if (auto target = delegate())
            target->socketDidRead(*this, std::span<const uint8_t>(m_buffer.get() + m_bufferStart, deliverLength), tag);
        // Peek leaves the bytes for the next read. A consuming read advances the start, and an
        // emptied buffer rewinds both offsets to 0 so the next recv fills from the front.
        if (!consume)
            continue;
        m_bufferStart += deliverLength;
        if (m_bufferStart == m_bufferEnd)
            m_bufferStart = m_bufferEnd = 0;
    }
}

// For length reads, an exact read needs length bytes, readAvailable takes any nonzero amount up to
// length, and peek delivers all that is buffered. Example: with length 100 and 40 bytes available,
// readAvailable delivers 40 while readToLength returns false.
bool StreamSocket::completeReadFromBuffer(ReadOperation& operation, size_t& deliverLength, std::string& error)
{
    size_t available = m_bufferEnd - m_bufferStart;
    const uint8_t* data = m_buffer.get() + m_bufferStart;
    if (!operation.toTerminator) {
        if (available < operation.length && (!operation.upToLength || available == 0))
            return false;
        deliverLength = operation.peek ? available : std::min(available, operation.length);
        return true;
    }
    const size_t terminatorLength = operation.terminator.size();
    // Resume where the last search stopped, less what could be the start of a terminator.
    size_t from = operation.searchedUpTo > terminatorLength ? operation.searchedUpTo - terminatorLength + 1 : 0;
    // Only the first maxLength bytes are searched, so a terminator lying beyond the limit never
    // matches.
    size_t limit = std::min(available, operation.maxLength);
    if (limit >= from + terminatorLength) {
        auto* found = static_cast<const uint8_t*>(
            memmem(data + from, limit - from, operation.terminator.data(), terminatorLength));
        if (found) {
            deliverLength = size_t(found - data) + terminatorLength;
            return true;
        }
    }
    operation.searchedUpTo = limit;
    // Fails only once maxLength bytes are buffered without a terminator; fewer bytes mean keep
    // waiting.
    if (available >= operation.maxLength)
        error = "read exceeded its maximum length";
    return false;
}

// Answers Done when bytes were added, Waiting when the kernel had none or the buffer is full, and
// Failed after the socket has closed.
StreamSocket::Step StreamSocket::fillBuffer(size_t wanted)
{
    if (m_peerClosed) {
        // The client has gone and what it sent does not complete the read.
        closeNow();
        return Step::Failed;
    }
    // Compacts when the tail is full or more than half the capacity is dead space in front.
    // Example: with capacity 16384, start 9000 and end 12000, the 3000 live bytes move to offset
    // 0.
    if (m_bufferStart > 0 && (m_bufferEnd == m_bufferCapacity || m_bufferStart > m_bufferCapacity / 2)) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_bufferStart, m_bufferEnd - m_bufferStart);
        m_bufferEnd -= m_bufferStart;
        m_bufferStart = 0;
    }
    // A stream that keeps the buffer full (a body on its way) reads in large pieces; small
    // requests on kept-alive connections keep the small buffer, never allocating and freeing
    // a large one per request.
    size_t needed = std::max(wanted, m_lastReadFilledBuffer ? kReadChunkSize : kIdleBufferSize);
    if (m_bufferCapacity < needed)
        resizeBuffer(needed);
    size_t room = m_bufferCapacity - m_bufferEnd;
    if (room == 0 || !m_readable)
        return Step::Waiting;
    ssize_t received;
    do
        received = ::recv(m_fd, m_buffer.get() + m_bufferEnd, room, 0);
    while (received < 0 && errno == EINTR);
    if (received > 0) {
        m_bufferEnd += size_t(received);
        m_bytesReceived += uint64_t(received);
        // A read that filled all the room suggests more is queued in the kernel, so the next fill
        // asks for kReadChunkSize.
        m_lastReadFilledBuffer = size_t(received) == room;
        // A short read emptied the kernel's queue: new bytes will come with an event.
        if (size_t(received) < room)
            m_readable = false;
        return Step::Done;
    }
    // recv returning 0 is the peer's orderly shutdown. Buffered bytes not yet delivered go with
    // the close, and socketDidClose follows without any socketWillCloseWithError.
    if (received == 0) {
        m_peerClosed = true;
        closeNow();
        return Step::Failed;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
        m_readable = false;
        return Step::Waiting;
    }
    failWithError(systemError("recv"));
    return Step::Failed;
}

// Shrinks to exactly the bytes held, once the buffer has outgrown the idle size and holds at most
// half of it. Example: a 262144-byte buffer holding 100 bytes becomes 100 bytes, and the next fill
// regrows it.
void StreamSocket::trimIdleBuffer()
{
    size_t held = m_bufferEnd - m_bufferStart;
    if (m_bufferCapacity <= kIdleBufferSize || held > kIdleBufferSize / 2)
        return;
    resizeBuffer(held);
}

// Copies the live bytes to the front of a new array; callers pass a capacity of at least the bytes
// held. A capacity of 0 allocates no array.
void StreamSocket::resizeBuffer(size_t capacity)
{
    // Not zeroed: only received bytes are ever read from it.
    size_t held = m_bufferEnd - m_bufferStart;
    std::unique_ptr<uint8_t[]> buffer(capacity ? new uint8_t[capacity] : nullptr);
    if (held)
        std::memcpy(buffer.get(), m_buffer.get() + m_bufferStart, held);
    m_buffer = std::move(buffer);
    m_bufferCapacity = capacity;
    m_bufferStart = 0;
    m_bufferEnd = held;
}

// The write timer covers every wait of the front write and is cancelled when that write completes,
// so the next write's first wait starts a fresh timer.
void StreamSocket::processWrites()
{
    while (isConnected() && !m_writes.empty()) {
        WriteOperation& operation = m_writes.front();
        Step step = performWrite(operation);
        if (step == Step::Failed)
            return;
        if (step == Step::Waiting) {
            if (!m_writeTimer)
                armTimer(m_writeTimer, operation.timeout, "write timed out");
            return;
        }
        long tag = operation.tag;
        m_writes.pop_front();
        ++m_completions;
        cancelTimer(m_writeTimer);
        if (auto target = delegate())
            target->socketDidWrite(*this, tag);
    }
}

// Byte writes loop until everything is sent or the kernel refuses. written keeps the progress
// across waits, so a resumed write continues where it stopped.
StreamSocket::Step StreamSocket::performWrite(WriteOperation& operation)
{
    if (!m_writable)
        return Step::Waiting;
    if (operation.fileDescriptor < 0) {
        // A response header followed by its body leaves in one segment: the kernel holds bytes
        // sent with MSG_MORE until a send without it (sendfile ends with one) pushes them out.
        int flags = MSG_NOSIGNAL | (m_writes.size() > 1 ? MSG_MORE : 0);
        while (operation.written < operation.bytes.size()) {
            ssize_t sent = ::send(m_fd, operation.bytes.data() + operation.written,
                operation.bytes.size() - operation.written, flags);
            if (sent > 0) {
                operation.written += size_t(sent);
                continue;
            }
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                m_writable = false;
                return Step::Waiting;
            }
            failWithError(systemError("send"));
            return Step::Failed;
        }
        return Step::Done;
    }
    while (operation.fileRemaining > 0) {
        // sendfile advances only this local copy; the operation's own fields are advanced from the
        // returned count instead.
        off_t offset = off_t(operation.fileOffset);
        ssize_t sent = ::sendfile(m_fd, operation.fileDescriptor, &offset, size_t(std::min(operation.fileRemaining, kMaxSendfileChunk)));
        if (sent > 0) {
            operation.fileOffset += uint64_t(sent);
            operation.fileRemaining -= uint64_t(sent);
            continue;
        }
        if (sent == 0) {
            // The file is shorter than the range promised to the client: the client would
            // wait for the missing bytes for ever.
            failWithError("the file ended before the range did");
            return Step::Failed;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            m_writable = false;
            return Step::Waiting;
        }
        failWithError(systemError("sendfile"));
        return Step::Failed;
    }
    return Step::Done;
}



// A negative timeout arms nothing, so the operation may wait for ever. When it fires, the timer
// fails the socket with the given reason.
void StreamSocket::armTimer(std::shared_ptr<Timer>& timer, double timeout, const char* what)
{
    if (timeout < 0)
        return;
    std::weak_ptr<StreamSocket> weakSelf = weak_from_this();
    std::string reason = what;
    timer = Timer::singleShot(timeout, [weakSelf, reason] {
        if (auto self = weakSelf.lock())
            self->failWithError(reason);
    });
}

// Records an absolute deadline and keeps a pending timer that fires no later, which readTimerFired
// then re-arms for the rest. Example: an old timer due at 105 and a new deadline of 130 keep the
// timer; at 105 it finds 25 left and arms for 25.
void StreamSocket::startReadDeadline(double timeout)
{
    if (timeout < 0) {
        m_readDeadline = -1;
        return;
    }
    m_readDeadline = Clock::now() + timeout;
    // A timer still armed from an earlier wait that fires first re-arms for the rest then.
    if (m_readTimer && m_readTimer->isValid() && m_readTimer->fireDate() <= m_readDeadline)
        return;
    cancelTimer(m_readTimer);
    armReadTimer(timeout);
}

void StreamSocket::armReadTimer(double delay)
{
    std::weak_ptr<StreamSocket> weakSelf = weak_from_this();
    m_readTimer = Timer::singleShot(delay, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->readTimerFired();
    });
}

// A negative deadline means the waiting read has completed, since processReads resets it, so a
// leftover timer just lapses.
void StreamSocket::readTimerFired()
{
    m_readTimer.reset();
    if (m_readDeadline < 0)
        return;
    double left = m_readDeadline - Clock::now();
    if (left > 0)
        return armReadTimer(left);
    failWithError("read timed out");
}

void StreamSocket::cancelTimer(std::shared_ptr<Timer>& timer)
{
    if (timer) {
        timer->invalidate();
        timer.reset();
    }
}

// Only the first failure is reported: closeNow sets m_fd to -1, and later calls return early. The
// protector keeps the object alive through the delegate call.
void StreamSocket::failWithError(const std::string& error)
{
    if (m_fd < 0)
        return;
    auto protector = shared_from_this();
    if (auto target = delegate())
        target->socketWillCloseWithError(*this, error);
    closeNow();
}

// Queued operations are dropped here, releasing any keepAlive. A listener closes without
// socketDidClose; a connected socket dispatches it to a later turn, so it never runs inside the
// caller.
void StreamSocket::closeNow()
{
    if (m_fd < 0)
        return;
    bool wasConnected = !m_listening;
    // Qt guards a notifier destroyed from inside its own activation.
    m_readNotifier.reset();
    if (m_inPoller) {
        SocketPoller::shared().remove(m_fd);
        m_inPoller = false;
    }
    ::close(m_fd);
    m_fd = -1;
    m_reads.clear();
    m_writes.clear();
    cancelTimer(m_readTimer);
    cancelTimer(m_writeTimer);
    cancelTimer(m_acceptRetryTimer);
    if (!wasConnected)
        return;
    // From the destructor there is nobody left to tell.
    std::weak_ptr<StreamSocket> weakSelf = weak_from_this();
    if (weakSelf.expired())
        return;
    dispatchAsyncMain([weakSelf] {
        if (auto self = weakSelf.lock()) {
            if (auto target = self->delegate())
                target->socketDidClose(*self);
        }
    });
}
