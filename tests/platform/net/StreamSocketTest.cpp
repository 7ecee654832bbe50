#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/net/StreamSocket.h"
#include "tests/support/LoopbackClient.h"

#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Records every callback; an optional hook reacts to reads and writes.
class RecordingDelegate : public StreamSocketDelegate {
public:
    // Accepted sockets are held here until a test takes one, and acceptOne reads the front entry.
    void socketDidAccept(StreamSocket&, std::shared_ptr<StreamSocket> socket) override { accepted.push_back(socket); }
    void socketDidRead(StreamSocket& socket, std::span<const uint8_t> data, long tag) override
    {
        // If a read callback were delivered while an earlier one is still inside onRead, depth
        // would reach 2 and this expectation would fail.
        ++depth;
        EXPECT_EQ(depth, 1) << "a callback never runs inside another";
        // The entry reads "read <tag>: <bytes>", and waitForEvent and the sequence comparisons
        // match that text exactly.
        events.push_back("read " + std::to_string(tag) + ": " + std::string(reinterpret_cast<const char*>(data.data()), data.size()));
        if (onRead)
            onRead(socket, tag);
        --depth;
    }
    void socketDidWrite(StreamSocket& socket, long tag) override
    {
        events.push_back("wrote " + std::to_string(tag));
        if (onWrite)
            onWrite(socket, tag);
    }
    void socketWillCloseWithError(StreamSocket&, const std::string& error) override { events.push_back("error: " + error); }
    void socketDidClose(StreamSocket&) override { events.push_back("disconnected"); }

    std::vector<std::shared_ptr<StreamSocket>> accepted;
    std::vector<std::string> events;
    std::function<void(StreamSocket&, long)> onRead;
    std::function<void(StreamSocket&, long)> onWrite;
    int depth { 0 };
};

class StreamSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::useManualClock();
        delegate = std::make_shared<RecordingDelegate>();
        listener = StreamSocket::create(delegate);
        std::string error;
        // Port 0 lets the system choose any free port, and localPort reports which one was chosen
        // so clients can connect to it.
        ASSERT_TRUE(listener->listenOnPort(0, &error, "127.0.0.1")) << error;
        port = listener->localPort();
        ASSERT_NE(port, 0);
    }
    // Restoring the real clock keeps the manual clock from carrying over into other tests in the
    // same process.
    void TearDown() override { Clock::useRealClock(); }

    std::shared_ptr<StreamSocket> acceptOne()
    {
        EXPECT_TRUE(RunLoop::runUntil([&] { return !delegate->accepted.empty(); }));
        if (delegate->accepted.empty())
            return nullptr;
        auto socket = delegate->accepted.front();
        // The accepted socket is given the same delegate, so its own reads, writes and closes land
        // in the same event log.
        socket->setDelegate(delegate);
        return socket;
    }

    bool waitForEvent(const std::string& event)
    {
        // Returns false if the event has not appeared when runUntil gives up on its default limit.
        return RunLoop::runUntil([&] {
            return std::find(delegate->events.begin(), delegate->events.end(), event) != delegate->events.end();
        });
    }

    std::shared_ptr<RecordingDelegate> delegate;
    std::shared_ptr<StreamSocket> listener;
    uint16_t port { 0 };
};

}

TEST_F(StreamSocketTest, queuedReadsCompleteInOrderFromOnePacket)
{
    LoopbackClient client(port);
    auto socket = acceptOne();
    ASSERT_TRUE(socket);
    // Tag 1 reads up to "\r\n" with at most 100 bytes, and tag 2 reads exactly 3 bytes. Both are
    // queued before any data arrives.
    socket->readToTerminator("\r\n", StreamSocket::kNoTimeout, 100, 1);
    socket->readToLength(3, StreamSocket::kNoTimeout, 2);
    // A read queued from inside a callback joins the queue instead of running at once.
    delegate->onRead = [](StreamSocket& s, long tag) {
        if (tag == 2)
            s.readToTerminator("!", StreamSocket::kNoTimeout, 100, 3);
    };
    // A single send carries the data for every read. "first line\r\n" fills tag 1 and "abc" fills
    // tag 2. Tag 3, queued from the callback, then takes "de!", and "tail" stays buffered.
    client.send("first line\r\nabcde!tail");
    ASSERT_TRUE(waitForEvent("read 3: de!"));
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "read 1: first line\r\n", "read 2: abc", "read 3: de!" }));
}

TEST_F(StreamSocketTest, readAvailableTakesWhatHasArrivedUpToItsMaximum)
{
    LoopbackClient client(port);
    auto socket = acceptOne();
    ASSERT_TRUE(socket);
    socket->readAvailable(6, StreamSocket::kNoTimeout, 1);
    ASSERT_TRUE(client.send("abc"));
    ASSERT_TRUE(waitForEvent("read 1: abc")) << "less than the maximum completes the read";
    socket->readAvailable(6, StreamSocket::kNoTimeout, 2);
    socket->readAvailable(6, StreamSocket::kNoTimeout, 3);
    // Eight bytes arrive with two reads of at most 6 queued. Tag 2 takes "defghi" and tag 3 the
    // remaining "jk".
    ASSERT_TRUE(client.send("defghijk"));
    ASSERT_TRUE(waitForEvent("read 3: jk"));
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "read 1: abc", "read 2: defghi", "read 3: jk" }));
}

TEST_F(StreamSocketTest, readPastItsMaximumEndsTheConnection)
{
    LoopbackClient client(port);
    auto socket = acceptOne();
    // The line may be at most 10 bytes, but 12 bytes come before "\r\n". The read is never
    // delivered; an error is logged and the connection closes.
    socket->readToTerminator("\r\n", StreamSocket::kNoTimeout, 10, 1);
    client.send("0123456789ab\r\n");
    ASSERT_TRUE(waitForEvent("disconnected"));
    // The error event is logged before "disconnected", so it is the first entry.
    EXPECT_EQ(delegate->events.front(), "error: read exceeded its maximum length");
    EXPECT_TRUE(client.waitForClose());
}

TEST_F(StreamSocketTest, timeOutsFollowTheClock)
{
    LoopbackClient client(port);
    auto socket = acceptOne();
    socket->readToLength(4, 5.0, 1);
    // Pumping for 0.05 s of real time lets pending socket work run before the manual clock moves.
    RunLoop::runUntil([] { return false; }, 0.05);
    Clock::advance(4.9);
    EXPECT_TRUE(socket->isConnected());
    client.send("ab");
    RunLoop::runUntil([] { return false; }, 0.05);
    // The clock now stands at 5.1 s, past the 5.0 limit, even though 2 of the 4 bytes arrived in
    // between.
    Clock::advance(0.2);
    EXPECT_FALSE(socket->isConnected()) << "bytes that trickle in do not extend the time-out";
    ASSERT_TRUE(waitForEvent("disconnected"));
    EXPECT_EQ(delegate->events.front(), "error: read timed out");
}

TEST_F(StreamSocketTest, waitingForBytesTakesNoneAndHasItsOwnTimeOut)
{
    LoopbackClient client(port);
    auto socket = acceptOne();
    delegate->onRead = [](StreamSocket& s, long tag) {
        if (tag == 1)
            s.readToTerminator("\r\n", StreamSocket::kNoTimeout, 100, 2);
    };
    // The wait reports when data arrives but takes none of it, so tag 2, queued from its callback,
    // still reads the whole line.
    socket->waitForBytes(5.0, 1);
    client.send("first line\r\n");
    ASSERT_TRUE(waitForEvent("read 2: first line\r\n")) << "the line is read whole after the wait";
    ASSERT_EQ(delegate->events.size(), 2u);
    EXPECT_TRUE(delegate->events[0].starts_with("read 1: f"));

    LoopbackClient silent(port);
    // Clearing the list makes acceptOne return the new connection rather than the first one again.
    delegate->accepted.clear();
    auto idle = acceptOne();
    idle->waitForBytes(5.0, 3);
    RunLoop::runUntil([] { return false; }, 0.05);
    // Advancing 5.1 s passes the idle socket's 5.0 s wait and closes it. The first socket's wait
    // already ended when its data came, so it stays connected.
    Clock::advance(5.1);
    EXPECT_FALSE(idle->isConnected());
    EXPECT_TRUE(silent.waitForClose());
    EXPECT_TRUE(socket->isConnected()) << "the other socket's wait was over";
}

TEST_F(StreamSocketTest, writesOfBytesAndFileRangesArriveInOrderThenTheSocketCloses)
{
    QTemporaryDir folder;
    std::string path = folder.filePath("f").toStdString();
    std::string contents;
    // The file holds 300000 bytes cycling through a to z, so a misplaced or dropped range shows up
    // in the comparison.
    for (int i = 0; i < 300000; ++i)
        contents += char('a' + i % 26);
    {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_EQ(::write(fd, contents.data(), contents.size()), ssize_t(contents.size()));
        ::close(fd);
    }
    int fd = ::open(path.c_str(), O_RDONLY);
    // The deleter closes the descriptor when the last owner lets go. The local copy is reset after
    // queueing, so the bytes that still arrive show the socket holds its own reference.
    auto closer = std::shared_ptr<void>(nullptr, [fd](void*) { ::close(fd); });

    LoopbackClient client(port);
    auto socket = acceptOne();
    socket->write("head:", 10, 1);
    socket->writeFileRange(fd, 10, contents.size() - 10, 10, 2, closer);
    socket->write(":tail", 10, 3);
    // The three queued writes finish before the close, so the peer sees every byte and then the
    // end of the stream.
    socket->closeAfterWriting();
    closer.reset();
    ASSERT_TRUE(client.waitForClose());
    EXPECT_EQ(client.pending(), "head:" + contents.substr(10) + ":tail");
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "wrote 1", "wrote 2", "wrote 3" }));
    ASSERT_TRUE(waitForEvent("disconnected"));
}

TEST_F(StreamSocketTest, fileThatEndsBeforeItsRangeClosesTheConnection)
{
    QTemporaryDir folder;
    std::string path = folder.filePath("short").toStdString();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::write(fd, "12345", 5), 5);
    LoopbackClient client(port);
    auto socket = acceptOne();
    // The range asks for 10 bytes from offset 0, but the file holds only 5. Those 5 bytes are
    // sent, and then the connection closes with an error.
    socket->writeFileRange(fd, 0, 10, 10, 1);
    EXPECT_TRUE(client.waitForClose());
    EXPECT_EQ(client.pending(), "12345");
    ASSERT_TRUE(waitForEvent("disconnected"));
    EXPECT_EQ(delegate->events.front(), "error: the file ended before the range did");
    ::close(fd);
}

TEST_F(StreamSocketTest, peerThatLeavesIsReportedWithoutErrorAndADroppedSocketSaysNothing)
{
    {
        LoopbackClient client(port);
        auto socket = acceptOne();
        // Only 3 of the 10 bytes arrive before the peer closes. The partial read is not delivered,
        // and only "disconnected" is logged, with no error.
        socket->readToLength(10, StreamSocket::kNoTimeout, 1);
        client.send("abc");
        client.close();
        ASSERT_TRUE(waitForEvent("disconnected"));
        EXPECT_EQ(delegate->events, (std::vector<std::string> { "disconnected" }));
    }
    delegate->events.clear();
    delegate->accepted.clear();
    LoopbackClient client(port);
    auto socket = acceptOne();
    socket->readToLength(10, StreamSocket::kNoTimeout, 1);
    socket->close();
    // The accepted list holds another reference, so clearing it lets socket.reset() release the
    // last one.
    delegate->accepted.clear();
    socket.reset();
    EXPECT_TRUE(client.waitForClose());
    // A short pump gives any late callback a chance to run before the check that none did.
    RunLoop::runUntil([] { return false; }, 0.05);
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(StreamSocketTest, listeningOnABusyPortFailsWithTheReason)
{
    auto second = StreamSocket::create();
    std::string error;
    EXPECT_FALSE(second->listenOnPort(port, &error, "127.0.0.1"));
    EXPECT_NE(error.find("bind"), std::string::npos) << error;
}

TEST_F(StreamSocketTest, aPausedListenerLeavesClientsInTheBacklog)
{
    // While accepting is paused, the kernel still completes the handshake, but no accept reaches
    // the delegate until resumeAccepting.
    listener->pauseAccepting();
    LoopbackClient client(port);
    ASSERT_TRUE(client.isConnected()) << "the kernel completes the connection";
    RunLoop::runUntil([] { return false; }, 0.05);
    EXPECT_TRUE(delegate->accepted.empty());
    listener->resumeAccepting();
    EXPECT_TRUE(acceptOne());
}

TEST_F(StreamSocketTest, aListenerOutOfDescriptorsTriesAgainLater)
{
    // The next accept is made to fail as if descriptors had run out. The listener must then wait
    // kAcceptRetryDelay on the clock before it tries again.
    StreamSocket::failNextAcceptForTesting(EMFILE);
    LoopbackClient client(port);
    ASSERT_TRUE(client.isConnected());
    RunLoop::runUntil([] { return false; }, 0.05);
    EXPECT_TRUE(delegate->accepted.empty())
        << "the listener rests instead of waking for the client it cannot take again and again";
    Clock::advance(StreamSocket::kAcceptRetryDelay);
    EXPECT_TRUE(acceptOne());
}

TEST_F(StreamSocketTest, aTakenPortIsReportedAsSuch)
{
    auto second = StreamSocket::create(delegate);
    std::string error;
    int errorCode = 0;
    // The optional fourth argument receives the errno value of the failure, here EADDRINUSE
    // because the fixture's listener holds the port.
    EXPECT_FALSE(second->listenOnPort(port, &error, "127.0.0.1", &errorCode));
    EXPECT_EQ(errorCode, EADDRINUSE) << error;
}

TEST_F(StreamSocketTest, bytesReceivedCountsWhatArrivedBeforeAnyReadTakesIt)
{
    LoopbackClient client(port);
    auto socket = acceptOne();
    ASSERT_TRUE(socket);
    // All 10 bytes are sent before any read is queued. The count still reads 10 after tag 1 takes
    // only 4.
    ASSERT_TRUE(client.send("0123456789"));
    socket->readToLength(4, StreamSocket::kNoTimeout, 1);
    ASSERT_TRUE(waitForEvent("read 1: 0123"));
    EXPECT_EQ(socket->bytesReceived(), 10u);
}
