#pragma once

// An asynchronous TCP stream on the main run loop: the owner queues reads (to a length, or to
// a terminator with a maximum) and
// writes (bytes, or a range of an open file), each with a time-out and a tag, and the delegate
// hears of each one's completion with that tag, in queue order. A listening socket hands each
// accepted client over as a new StreamSocket.
//
// Guarantees and traps:
// - Callbacks never run inside the call that queued the operation: an operation queued from a
//   callback of this socket is taken up when that callback returns, one queued elsewhere on
//   the next turn of the run loop. So a delegate never sees itself re-entered.
// - The data handed to socketDidRead is valid only during the call.
// - Any failure (time-out, reset, a read past its maximum, a file that ended before its range)
//   reports socketWillCloseWithError, closes the socket and drops every queued operation.
//   socketDidClose follows on a later turn of the run loop, and only while the socket
//   object still exists: an owner that drops its socket hears nothing more.
// - Only what a read asks for is read from the network, plus what arrived with it; a socket
//   with no read queued leaves incoming bytes in the kernel. A socket waiting for the network
//   gives back its large read-ahead buffer.
// - Connected sockets are watched through one shared epoll set (SocketPoller), edge
//   triggered: a socket keeps reading or writing until the kernel has nothing more (a short
//   read, or EAGAIN) and only then waits for the next event, so a keep-alive request costs no
//   system call for watching and none for a read that could only say "nothing yet".
// - A listener that runs out of file descriptors (EMFILE) stops taking clients for a moment
//   instead of waking again and again on the client it cannot take; pauseAccepting() leaves
//   new clients waiting in the kernel's backlog until resumeAccepting().
// - Main thread only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

class StreamSocket;
class QSocketNotifier;
class Timer;

class StreamSocketDelegate {
public:
    virtual ~StreamSocketDelegate() = default;
    virtual void socketDidAccept(StreamSocket& listener, std::shared_ptr<StreamSocket> newSocket);
    virtual void socketDidRead(StreamSocket& socket, std::span<const uint8_t> data, long tag);
    virtual void socketDidWrite(StreamSocket& socket, long tag);
    virtual void socketWillCloseWithError(StreamSocket& socket, const std::string& error);
    virtual void socketDidClose(StreamSocket& socket);
};

class StreamSocket : public std::enable_shared_from_this<StreamSocket> {
public:
    // A time-out below zero means the operation may wait for ever.
    static constexpr double kNoTimeout = -1;

    static std::shared_ptr<StreamSocket> create(std::weak_ptr<StreamSocketDelegate> delegate = {});
    ~StreamSocket();
    StreamSocket(const StreamSocket&) = delete;
    StreamSocket& operator=(const StreamSocket&) = delete;

    void setDelegate(std::weak_ptr<StreamSocketDelegate> delegate) { m_delegate = std::move(delegate); }

    // Listens on `port` (0: any free port) on every address, IPv6 and IPv4, or only on
    // `interfaceAddress` when one is given ("127.0.0.1", "::1"). On failure answers false and
    // puts the system's reason into `error`.
    // `errorCode` receives the errno of the failure (EADDRINUSE for a taken port).
    bool listenOnPort(uint16_t port, std::string* error = nullptr, const std::string& interfaceAddress = {},
        int* errorCode = nullptr);
    void pauseAccepting();
    void resumeAccepting();
    // Tests: the next accept of any listener fails with `error` (EMFILE: out of descriptors),
    // with the client left waiting in the backlog. Main thread.
    static void failNextAcceptForTesting(int error);

    // Raises the process's soft limit on open files to its hard limit; answers the limit now
    // in force.
    static uint64_t raiseOpenFileLimit();

    bool isConnected() const { return m_fd >= 0 && !m_listening; }
    bool isListening() const { return m_fd >= 0 && m_listening; }
    uint16_t localPort() const;
    std::string peerAddress() const;
    // Every byte taken from the network so far, whether or not a read has consumed it yet.
    uint64_t bytesReceived() const { return m_bytesReceived; }

    void readToLength(size_t length, double timeout, long tag);
    // Reads whatever has arrived, at least one byte and at most `maxLength`: a stream taken
    // in pieces as large as the network delivers them, never waiting for a fixed amount.
    void readAvailable(size_t maxLength, double timeout, long tag);
    // Reads up to and including `terminator`; more than `maxLength` bytes (terminator
    // included) without it is a failure.
    void readToTerminator(std::string terminator, double timeout, size_t maxLength, long tag);
    // Completes as soon as any byte has arrived, taking none: socketDidRead sees what is
    // buffered, and it stays there for the reads queued next. Lets an owner wait for a
    // message to begin on one clock and read the message itself on another.
    void waitForBytes(double timeout, long tag);
    void write(std::string bytes, double timeout, long tag);
    // Sends `length` bytes of the open file `fd` from `offset` without copying them through
    // memory. `keepAlive` is held until the write is done or dropped (whatever owns the file).
    // A file that ends before the range does is a failure.
    void writeFileRange(int fd, uint64_t offset, uint64_t length, double timeout, long tag, std::shared_ptr<void> keepAlive = {});

    // Closes at once, dropping queued reads and writes.
    void close();
    // Lets queued writes finish, then closes; later reads and writes are refused.
    void closeAfterWriting();

    // The largest read-ahead taken from the kernel in one call.
    static constexpr size_t kReadChunkSize = 256 * 1024;
    // A socket that waits for the network keeps at most this much buffer, so thousands of
    // idle connections cost little memory.
    static constexpr size_t kIdleBufferSize = 16 * 1024;
    // How long a listener out of file descriptors waits before it tries again.
    static constexpr double kAcceptRetryDelay = 0.1;

private:
    struct ReadOperation {
        bool toTerminator { false };
        bool peek { false };
        // Complete with any amount up to `length`.
        bool upToLength { false };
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

    explicit StreamSocket(std::weak_ptr<StreamSocketDelegate> delegate);
    void adopt(int fd);
    void acceptConnections();
    void updateAcceptWatcher();
    void queueLengthRead(size_t length, bool upToLength, double timeout, long tag);
    void scheduleProcessing();
    void process();
    void processReads();
    void processWrites();
    bool completeReadFromBuffer(ReadOperation& operation, size_t& deliverLength, std::string& error);
    Step fillBuffer(size_t wanted);
    void trimIdleBuffer();
    void resizeBuffer(size_t capacity);
    Step performWrite(WriteOperation& operation);
    void handlePollEvents(uint32_t events);
    void armTimer(std::shared_ptr<Timer>& timer, double timeout, const char* what);
    static void cancelTimer(std::shared_ptr<Timer>& timer);
    void startReadDeadline(double timeout);
    void armReadTimer(double delay);
    void readTimerFired();
    void failWithError(const std::string& error);
    void closeNow();
    std::shared_ptr<StreamSocketDelegate> delegate() const { return m_delegate.lock(); }

    std::weak_ptr<StreamSocketDelegate> m_delegate;
    int m_fd { -1 };
    bool m_listening { false };
    bool m_processing { false };
    bool m_processingScheduled { false };
    bool m_closeAfterWriting { false };
    bool m_peerClosed { false };
    bool m_acceptPaused { false };
    uint64_t m_bytesReceived { 0 };
    std::shared_ptr<Timer> m_acceptRetryTimer;
    uint64_t m_completions { 0 };
    // The listener's watch; connected sockets are in the shared poller instead.
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    bool m_inPoller { false };
    // What the kernel may have for us: cleared by a short or refused read (write), set again
    // by the next event.
    bool m_readable { true };
    bool m_writable { true };
    // An event came in while the socket was processing: go round once more.
    bool m_eventDuringProcessing { false };
    bool m_lastReadFilledBuffer { false };

    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_bufferCapacity { 0 };
    size_t m_bufferStart { 0 };
    size_t m_bufferEnd { 0 };
    std::deque<ReadOperation> m_reads;
    std::deque<WriteOperation> m_writes;
    std::shared_ptr<Timer> m_readTimer;
    // When the waiting read fails; below zero while no read waits with a time-out.
    double m_readDeadline { -1 };
    bool m_readWaitStarted { false };
    std::shared_ptr<Timer> m_writeTimer;
};
