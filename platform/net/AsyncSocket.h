#pragma once

// An asynchronous TCP socket on the main run loop, in the manner of the phone platform's
// socket layer: the owner queues reads (to a length, or to a terminator with a maximum) and
// writes (bytes, or a range of an open file), each with a time-out and a tag, and the delegate
// hears of each one's completion with that tag, in queue order. A listening socket hands each
// accepted client over as a new AsyncSocket.
//
// Guarantees and traps:
// - Callbacks never run inside the call that queued the operation: an operation queued from a
//   callback of this socket is taken up when that callback returns, one queued elsewhere on
//   the next turn of the run loop. So a delegate never sees itself re-entered.
// - The data handed to socketDidReadData is valid only during the call.
// - Any failure (time-out, reset, a read past its maximum, a file that ended before its range)
//   reports socketWillDisconnectWithError, closes the socket and drops every queued operation.
//   socketDidDisconnect follows on a later turn of the run loop, and only while the socket
//   object still exists: an owner that drops its socket hears nothing more.
// - Only what a read asks for is read from the network, plus what arrived with it; a socket
//   with no read queued leaves incoming bytes in the kernel.
// - Main thread only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

class AsyncSocket;
class QSocketNotifier;
class Timer;

class AsyncSocketDelegate {
public:
    virtual ~AsyncSocketDelegate() = default;
    virtual void socketDidAcceptNewSocket(AsyncSocket& listener, std::shared_ptr<AsyncSocket> newSocket);
    virtual void socketDidReadData(AsyncSocket& socket, std::span<const uint8_t> data, long tag);
    virtual void socketDidWriteData(AsyncSocket& socket, long tag);
    virtual void socketWillDisconnectWithError(AsyncSocket& socket, const std::string& error);
    virtual void socketDidDisconnect(AsyncSocket& socket);
};

class AsyncSocket : public std::enable_shared_from_this<AsyncSocket> {
public:
    // A time-out below zero means the operation may wait for ever.
    static constexpr double kNoTimeout = -1;

    static std::shared_ptr<AsyncSocket> create(std::weak_ptr<AsyncSocketDelegate> delegate = {});
    ~AsyncSocket();
    AsyncSocket(const AsyncSocket&) = delete;
    AsyncSocket& operator=(const AsyncSocket&) = delete;

    void setDelegate(std::weak_ptr<AsyncSocketDelegate> delegate) { m_delegate = std::move(delegate); }

    // Listens on `port` (0: any free port) on every address, IPv6 and IPv4, or only on
    // `interfaceAddress` when one is given ("127.0.0.1", "::1"). On failure answers false and
    // puts the system's reason into `error`.
    bool acceptOnPort(uint16_t port, std::string* error = nullptr, const std::string& interfaceAddress = {});

    bool isConnected() const { return m_fd >= 0 && !m_listening; }
    bool isListening() const { return m_fd >= 0 && m_listening; }
    uint16_t localPort() const;
    std::string connectedHost() const;

    void readDataToLength(size_t length, double timeout, long tag);
    // Reads up to and including `terminator`; more than `maxLength` bytes (terminator
    // included) without it is a failure.
    void readDataToData(std::string terminator, double timeout, size_t maxLength, long tag);
    void writeData(std::string bytes, double timeout, long tag);
    // Sends `length` bytes of the open file `fd` from `offset` without copying them through
    // memory. `keepAlive` is held until the write is done or dropped (whatever owns the file).
    // A file that ends before the range does is a failure.
    void writeFile(int fd, uint64_t offset, uint64_t length, double timeout, long tag, std::shared_ptr<void> keepAlive = {});

    // Closes at once, dropping queued reads and writes.
    void disconnect();
    // Lets queued writes finish, then closes; later reads and writes are refused.
    void disconnectAfterWriting();

    // The largest read-ahead taken from the kernel in one call.
    static constexpr size_t kReadChunkSize = 256 * 1024;

private:
    struct ReadOperation {
        bool toTerminator { false };
        size_t length { 0 };
        std::string terminator;
        size_t maxLength { 0 };
        size_t searchedUpTo { 0 };
        double timeout { kNoTimeout };
        long tag { 0 };
    };
    struct WriteOperation {
        std::string bytes;
        size_t written { 0 };
        int fileDescriptor { -1 };
        uint64_t fileOffset { 0 };
        uint64_t fileRemaining { 0 };
        std::shared_ptr<void> keepAlive;
        double timeout { kNoTimeout };
        long tag { 0 };
    };
    enum class Step { Done, Waiting, Failed };

    explicit AsyncSocket(std::weak_ptr<AsyncSocketDelegate> delegate);
    void adopt(int fd);
    void acceptConnections();
    void scheduleProcessing();
    void process();
    void processReads();
    void processWrites();
    bool completeReadFromBuffer(ReadOperation& operation, size_t& deliverLength, std::string& error);
    Step fillBuffer(size_t wanted);
    Step performWrite(WriteOperation& operation);
    void updateWatchers();
    void armTimer(std::shared_ptr<Timer>& timer, double timeout, const char* what);
    static void cancelTimer(std::shared_ptr<Timer>& timer);
    void failWithError(const std::string& error);
    void closeNow();
    std::shared_ptr<AsyncSocketDelegate> delegate() const { return m_delegate.lock(); }

    std::weak_ptr<AsyncSocketDelegate> m_delegate;
    int m_fd { -1 };
    bool m_listening { false };
    bool m_processing { false };
    bool m_processingScheduled { false };
    bool m_disconnectAfterWriting { false };
    bool m_peerClosed { false };
    uint64_t m_completions { 0 };
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;

    std::vector<uint8_t> m_buffer;
    size_t m_bufferStart { 0 };
    size_t m_bufferEnd { 0 };
    std::deque<ReadOperation> m_reads;
    std::deque<WriteOperation> m_writes;
    std::shared_ptr<Timer> m_readTimer;
    std::shared_ptr<Timer> m_writeTimer;
};
