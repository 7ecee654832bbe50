/*
 * Tests a named messaging centre that talks over a Unix-domain stream socket in a private runtime
 * folder. A server registers handlers by message name and answers from the main run loop, and
 * clients send a name plus an optional argument dictionary, then block for a reply or nil. The
 * fixture points the runtime folder at a temporary directory and creates a server centre with two
 * handlers: echo:, which replies with its name and withObject argument, and poke, which replies
 * nothing. Handler runs are counted in m_handled. Because replies come from the main loop,
 * blocking sends run on worker threads while the test spins RunLoop::runUntil, and raw sockets,
 * forked processes and a manual clock stand in for misbehaving peers, foreign users and idle time.
 */
#include "platform/core/Clock.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/ipc/DistributedMessagingCenter.h"
#include "platform/ipc/MessageFrame.h"

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Measures on the steady clock, so changes to wall time cannot shorten or stretch a measured wait.
double secondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// Connects a plain stream socket to the path. It answers -1 when connect fails, and also when the
// socket cannot be made, since the negative descriptor is returned as it is.
int connectRaw(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The address is zero-filled and at most sun_path minus one byte is copied, so the path stays
    // terminated even when it is truncated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (descriptor >= 0 && ::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// What a peer that writes raw bytes gets back: the first bytes of an answer, or the server
// closing the connection (or nothing within `milliseconds`).
struct RawExchange {
    // Set once connect has succeeded.
    bool connected { false };
    // Set when the send fails or when recv reports end of stream or an error.
    bool closedByServer { false };
    // Holds only the first read's byte count, since any answer ends the exchange.
    size_t bytesReceived { 0 };
};

// Uses only system calls, so it may also run in a forked child.
RawExchange exchangeRaw(const std::string& path, const Value::Data& bytes, int milliseconds)
{
    RawExchange exchange;
    int descriptor = connectRaw(path);
    if (descriptor < 0)
        return exchange;
    exchange.connected = true;
    // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE in
    // the test process. A failed send counts as the server having closed.
    if (::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) {
        exchange.closedByServer = true;
        ::close(descriptor);
        return exchange;
    }
    char buffer[4096];
    for (;;) {
        pollfd entry { descriptor, POLLIN, 0 };
        // A poll time-out or poll error ends the exchange without marking it closed.
        if (::poll(&entry, 1, milliseconds) <= 0)
            break;
        auto count = ::recv(descriptor, buffer, sizeof buffer, 0);
        // Zero means an orderly shutdown by the server, and a negative result such as a reset is
        // treated the same way.
        if (count <= 0) {
            exchange.closedByServer = true;
            break;
        }
        // Any answer will do: the server keeps the connection for further messages.
        exchange.bytesReceived += size_t(count);
        break;
    }
    ::close(descriptor);
    return exchange;
}

// Builds the { withObject: object } argument dictionary that the echo: handler reads.
Value withObject(const std::string& object)
{
    Value arguments(Value::Dictionary {});
    arguments.set("withObject", object);
    return arguments;
}

// The server answers on the main thread, so every client here sends from another thread while
// the main loop runs.
template<typename Work>
auto onWorkerThread(Work work)
{
    // The result is default-constructed and then assigned from the worker, so work's return type
    // must allow both.
    decltype(work()) result {};
    std::atomic<bool> done { false };
    std::thread worker([&] {
        result = work();
        done = true;
    });
    // Runs the main loop for up to 30 seconds so the server can answer. join still waits for the
    // worker if the bound runs out, and the failure is recorded by the next check.
    bool finished = RunLoop::runUntil([&] { return done.load(); }, 30.0);
    worker.join();
    EXPECT_TRUE(finished);
    return result;
}

class MessageCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The runtime folder must be set before any centre is named, because centres take their
        // socket path from it.
        Paths::setRuntimeDirectory(m_folder.filePath("run").toStdString());
        // The server centre is created here but does not serve yet, so each test chooses whether
        // and when to start it.
        m_server = DistributedMessagingCenter::centerNamed("test.server");
        m_server->registerForMessageName("echo:", [this](const std::string& name, const std::optional<Value>& userInfo) -> std::optional<Value> {
            ++m_handled;
            Value reply(Value::Dictionary {});
            reply.set("name", name);
            // Without arguments the reply simply has no result key.
            if (userInfo)
                reply.set("result", userInfo->stringFor("withObject"));
            return reply;
        });
        m_server->registerForMessageName("poke", [this](const std::string&, const std::optional<Value>&) -> std::optional<Value> {
            ++m_handled;
            // A handler that answers nullopt gives the client a nil reply.
            return std::nullopt;
        });
    }
    void TearDown() override
    {
        // One test switches to a manual clock, so the real clock is restored after every test, and
        // the runtime folder is reset.
        Clock::useRealClock();
        Paths::setRuntimeDirectory({});
    }

    std::shared_ptr<DistributedMessagingCenter> client()
    {
        // Using the server's name gives the client the same socket path. The 10-second reply
        // time-out bounds a send that goes wrong.
        auto center = DistributedMessagingCenter::centerNamed("test.server");
        center->setReplyTimeout(10.0);
        return center;
    }

    QTemporaryDir m_folder;
    std::shared_ptr<DistributedMessagingCenter> m_server;
    int m_handled { 0 };
};

}

TEST_F(MessageCenterTest, serverAnswersRegisteredNamesOnlyWithTheirReplies)
{
    // Starts serving from the current thread's run loop. It answers false when the centre cannot
    // serve.
    ASSERT_TRUE(m_server->runServerOnCurrentThread());
    auto center = client();

    auto reply = onWorkerThread([&] { return center->sendMessageAndReceiveReplyName("echo:", withObject("Alpha")); });
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->stringFor("name"), "echo:");
    EXPECT_EQ(reply->stringFor("result"), "Alpha");

    auto withoutArguments = onWorkerThread([&] { return center->sendMessageAndReceiveReplyName("echo:"); });
    ASSERT_TRUE(withoutArguments);
    EXPECT_EQ(withoutArguments->find("result"), nullptr) << "a missing argument dictionary reaches the handler as none";

    EXPECT_EQ(onWorkerThread([&] { return center->sendMessageAndReceiveReplyName("poke"); }), std::nullopt)
        << "a message registered without a reply reads as nil";
    // The count is 3: two echo: messages and one poke.
    EXPECT_EQ(m_handled, 3);

    EXPECT_EQ(onWorkerThread([&] { return center->sendMessageAndReceiveReplyName("dealloc"); }), std::nullopt);
    // A name that is not registered answers nil, and no handler runs, so the count stays 3.
    EXPECT_EQ(m_handled, 3) << "a name outside the table reaches no handler";
}

TEST_F(MessageCenterTest, severalThreadsSendAtOnceOverOneCentre)
{
    ASSERT_TRUE(m_server->runServerOnCurrentThread());
    // All six threads share one client centre, so each reply must carry its own thread's argument
    // and no two may be crossed.
    auto center = client();
    constexpr int senders = 6;
    std::vector<std::optional<Value>> replies(senders);
    std::atomic<int> finished { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < senders; ++i) {
        threads.emplace_back([&, i] {
            replies[size_t(i)] = center->sendMessageAndReceiveReplyName("echo:", withObject("app" + std::to_string(i)));
            ++finished;
        });
    }
    // The main loop runs until all six sends have returned.
    EXPECT_TRUE(RunLoop::runUntil([&] { return finished.load() == senders; }, 30.0));
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < senders; ++i) {
        ASSERT_TRUE(replies[size_t(i)]) << i;
        EXPECT_EQ(replies[size_t(i)]->stringFor("result"), "app" + std::to_string(i));
    }
}

TEST_F(MessageCenterTest, noServerAnswersNilWithoutWaitingForTheTimeOut)
{
    // With no server the connect is refused at once, so the send must answer nil well before the
    // 30-second reply time-out.
    auto center = client();
    center->setReplyTimeout(30.0);
    auto start = SteadyClock::now();
    EXPECT_EQ(center->sendMessageAndReceiveReplyName("echo:", withObject("x")), std::nullopt);

    // A socket file left behind by a server that died: nobody listens there.
    int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding without listening leaves a socket file that refuses connections, as one left by a
    // dead server would.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, center->socketPath().c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    EXPECT_EQ(center->sendMessageAndReceiveReplyName("echo:", withObject("x")), std::nullopt);
    // 15 seconds is half the reply time-out, so a send that waited for the time-out would fail
    // this check.
    EXPECT_LT(secondsSince(start), 15.0) << "neither send may wait for the reply time-out";

    // Starting a server must succeed over the leftover file rather than fail because the path is
    // taken.
    ASSERT_TRUE(m_server->runServerOnCurrentThread()) << "a stale socket file gives way to a new server";
    EXPECT_TRUE(onWorkerThread([&] { return center->sendMessageAndReceiveReplyName("echo:", withObject("x")); }));
}

TEST_F(MessageCenterTest, silentServerAnswersNilAfterTheBoundedWait)
{
    // A server that accepts connections (the kernel queues them) and never answers, like a
    // hung home screen.
    auto center = client();
    // Bind plus listen without accept lets the kernel complete connections into the backlog. The
    // client's send succeeds and it then waits for a reply that never comes.
    int silent = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, center->socketPath().c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 64), 0); // every connection below stays queued, unanswered

    // Time-outs that are no whole number of milliseconds, each asked several times: no wait
    // may end before its time, not even by the part of a millisecond the kernel's timer rounds.
    for (double timeout : { 0.3, 0.0209, 0.0409 }) {
        // Each time-out is tried ten times to catch an early end that happens only now and then.
        for (int round = 0; round < 10; ++round) {
            center->setReplyTimeout(timeout);
            auto start = SteadyClock::now();
            EXPECT_EQ(center->sendMessageAndReceiveReplyName("echo:", withObject("x")), std::nullopt);
            // A wait may never end early. For example, a 0.0209-second time-out must not end at 20
            // ms.
            EXPECT_GE(secondsSince(start), timeout) << "round " << round;
        }
    }
    ::close(silent);
}

TEST_F(MessageCenterTest, secondServerOfTheSameNameDoesNotTakeOver)
{
    ASSERT_TRUE(m_server->runServerOnCurrentThread());
    // The rival has the same name, so it cannot serve while the first server holds the live
    // socket. The echoed "first" shows the reply came from the original server, not "rival".
    auto rival = DistributedMessagingCenter::centerNamed("test.server");
    rival->registerForMessageName("echo:", [](const std::string&, const std::optional<Value>&) -> std::optional<Value> {
        return Value(Value::Dictionary { { "result", "rival" } });
    });
    EXPECT_FALSE(rival->runServerOnCurrentThread());
    auto center = client();
    auto reply = onWorkerThread([&] { return center->sendMessageAndReceiveReplyName("echo:", withObject("first")); });
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->stringFor("result"), "first");
}

TEST_F(MessageCenterTest, misbehavingPeersAreDroppedAndOthersStillServed)
{
    ASSERT_TRUE(m_server->runServerOnCurrentThread());
    auto path = m_server->socketPath();
    struct Case {
        const char* name;
        Value::Data bytes;
    };
    // A header followed by a body that is not a property list.
    auto garbageBody = Value::Data { 0, 0, 0, 5, 'h', 'e', 'l', 'l', 'o' };
    const Case cases[] = {
        { "a length over the cap", Value::Data { 0xff, 0xff, 0xff, 0xff, 'x' } },
        { "one byte over the cap", [] {
             // A length one past maximumRequestSize is written big-endian into the four header
             // bytes. No body follows, since the header alone must cause the drop.
             auto length = MessageFrame::maximumRequestSize + 1;
             return Value::Data { uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length) };
         }() },
        { "a body that is no property list", garbageBody },
        { "a request without a name", MessageFrame::encode(Value(Value::Dictionary { { "userInfo", Value(Value::Dictionary {}) } })) },
    };
    for (auto& c : cases) {
        // Each peer waits up to 10 seconds, and the checks below expect the server to close before
        // that.
        auto exchange = onWorkerThread([&] { return exchangeRaw(path, c.bytes, 10'000); });
        EXPECT_TRUE(exchange.connected) << c.name;
        EXPECT_TRUE(exchange.closedByServer) << c.name;
        // A dropped peer gets no reply bytes before the close.
        EXPECT_EQ(exchange.bytesReceived, 0u) << c.name;
    }
    // No bad frame reached a handler, and a normal client is still answered afterwards, so the
    // drops did not stop the server.
    EXPECT_EQ(m_handled, 0);
    auto center = client();
    EXPECT_TRUE(onWorkerThread([&] { return center->sendMessageAndReceiveReplyName("echo:", withObject("x")); }));
}

TEST_F(MessageCenterTest, peersFailingTheCredentialCheckAreRefused)
{
    std::vector<uid_t> askedAbout;
    // The check receives the connecting peer's credentials, and returning false refuses the
    // connection.
    m_server->setPeerCheck([&](const PeerCredentials& peer) {
        askedAbout.push_back(peer.uid);
        return false;
    });
    ASSERT_TRUE(m_server->runServerOnCurrentThread());
    auto center = client();
    EXPECT_EQ(onWorkerThread([&] { return center->sendMessageAndReceiveReplyName("echo:", withObject("x")); }), std::nullopt);
    EXPECT_EQ(m_handled, 0);
    // The single connection leads to exactly one credential check.
    ASSERT_EQ(askedAbout.size(), 1u);
    EXPECT_EQ(askedAbout[0], ::geteuid()) << "the check sees the kernel's word on who connected";
}

// The same-user rule for real: a process of another user connects while the file-system
// permissions would let it, and is refused by the server itself.
TEST_F(MessageCenterTest, peerOfAnotherUserIsRefused)
{
    // Switching the child to another user id needs root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a peer under another user id";
    ASSERT_TRUE(m_server->runServerOnCurrentThread());
    auto path = m_server->socketPath();
    // Mode 0711 lets other users pass through both folders, and mode 0777 lets anyone connect to
    // the socket. Only the server's own credential check is left to refuse the other user.
    for (auto folder : { m_folder.path(), m_folder.filePath("run") })
        ASSERT_EQ(::chmod(folder.toUtf8().constData(), 0711), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    // The frame is encoded before forking so the child only has to make system calls.
    auto frame = MessageFrame::encode(MessageFrame::requestEnvelope("echo:", withObject("x")));

    struct Case {
        const char* name;
        uid_t uid;
        int expectedStatus;
    };
    constexpr uid_t nobody = 65534;
    // These are the child's exit statuses. NoUserChange reports that dropping to the other user
    // failed.
    enum { Answered = 0, Refused = 1, NoConnection = 2, NoUserChange = 3 };
    const Case cases[] = {
        { "same user", ::geteuid(), Answered },
        { "another user", nobody, Refused },
    };
    for (auto& c : cases) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Groups and group id are changed before the user id, because once a process is no
            // longer root it may not change them.
            if (c.uid != ::geteuid() && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(c.uid) != 0))
                ::_exit(NoUserChange);
            auto exchange = exchangeRaw(path, frame, 10'000);
            ::_exit(!exchange.connected ? NoConnection : exchange.bytesReceived > 0 ? Answered : Refused);
        }
        int status = -1;
        // The parent polls waitpid without blocking while it runs the main loop. A blocking wait
        // would stop the server from answering the same-user child.
        EXPECT_TRUE(RunLoop::runUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 30.0)) << c.name;
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), c.expectedStatus) << c.name;
    }
    // The count of 1 shows that only the same-user child's echo: reached the handler.
    EXPECT_EQ(m_handled, 1) << "only the same user's message reached the handler";
}

// The other way round: a server of another user at the centre's path is not spoken to.
TEST_F(MessageCenterTest, serverOfAnotherUserIsRefusedByTheClient)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a server under another user id";
    auto center = client();
    center->setReplyTimeout(10.0);
    // The pipe tells the parent when the child is listening, so the send below does not race the
    // child's setup.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Bound in our folder as root, then listening as nobody: the kernel records the
        // listener's credentials when it starts to listen.
        constexpr uid_t nobody = 65534;
        int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, center->socketPath().c_str(), sizeof address.sun_path - 1);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::setgroups(0, nullptr) != 0
            || ::setgid(nobody) != 0 || ::setuid(nobody) != 0 || ::listen(listener, 4) != 0)
            ::_exit(1);
        (void)!::write(ready[1], "r", 1);
        int peer = ::accept(listener, nullptr, nullptr);
        // Whatever it is asked, it answers a well-formed reply, so only the check can refuse it.
        char request[4096];
        // MSG_DONTWAIT reads only what has already arrived. Exit status 2 marks any request bytes
        // seen, so status 0 shows that nothing had been sent.
        ssize_t received = ::recv(peer, request, sizeof request, MSG_DONTWAIT);
        auto reply = MessageFrame::encode(MessageFrame::replyEnvelope(Value(Value::Dictionary { { "result", "spoofed" } })));
        (void)!::send(peer, reply.data(), reply.size(), MSG_NOSIGNAL);
        ::_exit(received > 0 ? 2 : 0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // Stderr is captured to find the client's refusal message.
    testing::internal::CaptureStderr();
    // The client answers nil even though the foreign server would have sent a well-formed reply.
    EXPECT_EQ(center->sendMessageAndReceiveReplyName("echo:", withObject("secret")), std::nullopt);
    auto log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("refused a server of user 65534"), std::string::npos) << log;
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the request never reached the foreign server";
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(MessageCenterTest, aRuntimeFolderThatIsNotPrivateGivesNoCentre)
{
    auto real = m_folder.filePath("real").toStdString();
    ASSERT_TRUE(FileSystem::createDirectory(real, 0700));
    struct Case {
        const char* name;
        // The folder is made only when a case runs, so a skipped case creates nothing.
        std::function<std::string()> makeFolder;
    };
    const Case cases[] = {
        { "a link to a private folder", [&] {
             auto link = m_folder.filePath("link").toStdString();
             EXPECT_EQ(::symlink(real.c_str(), link.c_str()), 0);
             return link;
         } },
        { "a file", [&] {
             auto file = m_folder.filePath("file").toStdString();
             EXPECT_TRUE(FileSystem::writeAtomically(file, std::string("x")));
             return file;
         } },
        { "another user's folder", [&] {
             auto foreign = m_folder.filePath("foreign").toStdString();
             EXPECT_TRUE(FileSystem::createDirectory(foreign, 0700));
             EXPECT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
             return foreign;
         } },
    };
    for (auto& c : cases) {
        // Changing a folder's owner needs root, so this case is skipped otherwise.
        if (std::string(c.name) == "another user's folder" && ::geteuid() != 0)
            continue;
        // Each centre reads the runtime folder when it is named, so the folder is switched before
        // every centerNamed.
        Paths::setRuntimeDirectory(c.makeFolder());
        testing::internal::CaptureStderr();
        auto center = DistributedMessagingCenter::centerNamed("test.server");
        auto log = testing::internal::GetCapturedStderr();
        // An empty socket path marks a centre that can neither serve nor send, as the last two
        // checks confirm.
        EXPECT_EQ(center->socketPath(), "") << c.name;
        EXPECT_NE(log.find("is not a private folder"), std::string::npos) << c.name << ": " << log;
        EXPECT_FALSE(center->runServerOnCurrentThread()) << c.name;
        EXPECT_EQ(center->sendMessageAndReceiveReplyName("echo:"), std::nullopt) << c.name;
    }
}

TEST_F(MessageCenterTest, peersThatSendNoMessageForTenSecondsAreDropped)
{
    // With a manual clock, idle time passes only through Clock::advance. TearDown restores the
    // real clock.
    Clock::useManualClock();
    ASSERT_TRUE(m_server->runServerOnCurrentThread());
    auto path = m_server->socketPath();
    int silent = connectRaw(path);
    int halfFrame = connectRaw(path);
    ASSERT_GE(silent, 0);
    ASSERT_GE(halfFrame, 0);
    // This peer sends only part of a frame and must be timed out like the silent one.
    ASSERT_EQ(::send(halfFrame, "\0\0", 2, MSG_NOSIGNAL), 2);
    // After running the loop briefly, the server has closed the connection if a zero-wait poll
    // finds it readable and recv reads end of stream.
    auto closedByServer = [](int descriptor) {
        // Runs the loop a little so the server sees the connection and its bytes.
        RunLoop::runUntil([] { return false; }, 0.2);
        pollfd entry { descriptor, POLLIN, 0 };
        char byte;
        return ::poll(&entry, 1, 0) == 1 && ::recv(descriptor, &byte, 1, MSG_DONTWAIT) == 0;
    };
    EXPECT_FALSE(closedByServer(silent));
    // This leaves half a second before the idle time-out, so neither peer may be dropped yet.
    Clock::advance(MessageCenterServer::idleTimeout - 0.5);
    EXPECT_FALSE(closedByServer(silent));
    EXPECT_FALSE(closedByServer(halfFrame));

    // A client that speaks is served, and after its answer has a fresh ten seconds.
    auto center = client();
    EXPECT_TRUE(onWorkerThread([&] { return center->sendMessageAndReceiveReplyName("echo:", withObject("x")); }));

    // Both raw peers are now half a second past the idle time-out, while the client that was just
    // served is still within its fresh time.
    Clock::advance(1.0);
    EXPECT_TRUE(closedByServer(silent));
    EXPECT_TRUE(closedByServer(halfFrame));
    ::close(silent);
    ::close(halfFrame);
}

TEST_F(MessageCenterTest, namesThatCannotBeFileNamesGiveACentreThatNeverConnects)
{
    // The names cover empty, dot, dot-dot, a path that climbs out of the folder, and one
    // containing a slash.
    for (auto name : { "", ".", "..", "../test.server", "a/b" }) {
        auto center = DistributedMessagingCenter::centerNamed(name);
        EXPECT_EQ(center->socketPath(), "") << name;
        EXPECT_FALSE(center->runServerOnCurrentThread()) << name;
        EXPECT_EQ(center->sendMessageAndReceiveReplyName("echo:"), std::nullopt) << name;
    }
}

TEST_F(MessageCenterTest, repliesThatAreNotWellFormedReadAsNil)
{
    auto center = client();
    center->setReplyTimeout(5.0);
    // Wraps a property-list body in a length-prefixed frame.
    auto frameWith = [](const Value& body) { return MessageFrame::encode(body); };
    struct Case {
        const char* name;
        Value::Data reply;
    };
    // One byte over the reply cap. Only its big-endian header is sent, with no body.
    auto oversized = MessageFrame::maximumReplySize + 1;
    const Case cases[] = {
        { "a body that is no property list", Value::Data { 0, 0, 0, 3, 'a', 'b', 'c' } },
        { "a length over the cap", Value::Data { uint8_t(oversized >> 24), uint8_t(oversized >> 16), uint8_t(oversized >> 8), uint8_t(oversized) } },
        { "a body cut short", Value::Data { 0, 0, 1, 0, 'b', 'p' } },
        { "a header cut short", Value::Data { 0, 0 } },
        { "a reply that is no dictionary", frameWith(Value(Value::Dictionary { { "reply", "text" } })) },
    };
    for (auto& c : cases) {
        // A server of our own making that answers whatever the row says, then hangs up.
        int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, center->socketPath().c_str(), sizeof address.sun_path - 1);
        ::unlink(address.sun_path);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << c.name;
        ASSERT_EQ(::listen(listener, 1), 0) << c.name;
        // Accepts one connection, reads the request, sends the row's bytes, then hangs up. The
        // client must read nil in every row.
        std::thread server([&] {
            int peer = ::accept(listener, nullptr, nullptr);
            char request[4096];
            (void)::recv(peer, request, sizeof request, 0);
            (void)::send(peer, c.reply.data(), c.reply.size(), MSG_NOSIGNAL);
            ::close(peer);
        });
        EXPECT_EQ(center->sendMessageAndReceiveReplyName("echo:", withObject("x")), std::nullopt) << c.name;
        // The thread is joined before the listener is closed, so the accept has finished.
        server.join();
        ::close(listener);
    }
}
