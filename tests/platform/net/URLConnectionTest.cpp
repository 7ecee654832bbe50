/*
 * Tests URLConnection against StubHTTPServer, a local server whose reply is set per request
 * target. Each test starts a connection with a 4-second time-out and a completion callback that
 * fills an Outcome, then pumps the run loop until the callback reports. Time-outs use the manual
 * Clock, so only Clock::advance brings them on.
 */
#include "platform/net/URLConnection.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "tests/support/StubHTTPServer.h"

#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

struct Outcome {
    // This flag stays false until the callback runs. Tests wait on it, and a cancelled connection
    // must leave it false.
    bool reported { false };
    std::string body;
    std::optional<URLConnection::Error> error;
};

class URLConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::useManualClock(); }
    void TearDown() override { Clock::useRealClock(); }

    std::shared_ptr<URLConnection> get(const std::string& target, Outcome& outcome, size_t maximumBytes = URLConnection::defaultMaximumBytes)
    {
        // The callback holds outcome by reference, so outcome must outlive the connection until
        // the report has come or the test has ended.
        return URLConnection::start(QUrl(QString::fromStdString(m_server.baseAddress() + target)), 4.0,
            [&outcome](const Value::Data& data, const std::optional<URLConnection::Error>& error) {
                outcome.reported = true;
                outcome.body.assign(data.begin(), data.end());
                outcome.error = error;
            },
            maximumBytes);
    }

    StubHTTPServer m_server;
};

TEST_F(URLConnectionTest, aReplyArrivesWholeWithTheRequestTargetAsSent)
{
    // The target contains percent escapes, and the server must record it exactly as written,
    // neither decoded nor encoded again.
    m_server.setReply("/a%20b?q=%26x", { 200, "<reply/>" });
    Outcome outcome;
    get("/a%20b?q=%26x", outcome);
    ASSERT_TRUE(RunLoop::runUntil([&] { return outcome.reported; }));
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.body, "<reply/>");
    EXPECT_EQ(m_server.requests(), std::vector<std::string> { "/a%20b?q=%26x" });
}

TEST_F(URLConnectionTest, eachFailureIsReportedAsOne)
{
    m_server.setReply("/error", { 500, "<html>server error</html>" });
    // A 5000-byte body against a 1000-byte limit must end in TooLarge rather than a cut-off body.
    m_server.setReply("/big", { 200, std::string(5000, 'x') });
    struct Case {
        const char* name;
        std::string target;
        size_t maximumBytes;
        URLConnection::Error::Kind kind;
    };
    const Case cases[] = {
        { "server error", "/error", URLConnection::defaultMaximumBytes, URLConnection::Error::Kind::HTTPStatus },
        { "not found", "/missing", URLConnection::defaultMaximumBytes, URLConnection::Error::Kind::HTTPStatus },
        { "too large", "/big", 1000, URLConnection::Error::Kind::TooLarge },
    };
    for (auto& c : cases) {
        Outcome outcome;
        get(c.target, outcome, c.maximumBytes);
        ASSERT_TRUE(RunLoop::runUntil([&] { return outcome.reported; })) << c.name;
        ASSERT_TRUE(outcome.error) << c.name;
        EXPECT_EQ(outcome.error->kind, c.kind) << c.name;
    }
}

TEST_F(URLConnectionTest, aSilentServerTimesOutOnTheRunLoopClock)
{
    // No reply comes for this target, so only the time-out can end the connection.
    m_server.setReply("/silent", { 200, "", true });
    Outcome outcome;
    get("/silent", outcome);
    ASSERT_TRUE(m_server.waitForRequests(1));
    // 3.9 s is under the 4.0 s time-out, so processing events must not report yet.
    Clock::advance(3.9);
    RunLoop::processEvents();
    EXPECT_FALSE(outcome.reported);
    // Moving the clock to 4.1 s reports TimedOut during the advance itself, since no events are
    // processed before the check.
    Clock::advance(0.2);
    ASSERT_TRUE(outcome.reported);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, URLConnection::Error::Kind::TimedOut);
}

TEST_F(URLConnectionTest, refusedAndUnsupportedAddressesFailOnALaterTurn)
{
    uint16_t closedPort;
    {
        QTcpServer probe;
        // A port is taken on port 0 and freed again when probe goes out of scope, so nothing
        // listens there and a connect to it is refused.
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    struct Case {
        const char* name;
        std::string address;
        URLConnection::Error::Kind kind;
    };
    const Case cases[] = {
        { "refused", "http://127.0.0.1:" + std::to_string(closedPort) + "/", URLConnection::Error::Kind::Network },
        { "file address", "file:///etc/passwd", URLConnection::Error::Kind::BadAddress },
        { "no address", "", URLConnection::Error::Kind::BadAddress },
    };
    for (auto& c : cases) {
        Outcome outcome;
        URLConnection::start(QUrl(QString::fromStdString(c.address)), 4.0,
            [&](const Value::Data&, const std::optional<URLConnection::Error>& error) {
                outcome.reported = true;
                outcome.error = error;
            });
        // Even errors known before any network use, such as an unsupported scheme or an empty
        // address, are reported on a later run-loop turn and never from inside start.
        EXPECT_FALSE(outcome.reported) << c.name << ": never inside the call";
        ASSERT_TRUE(RunLoop::runUntil([&] { return outcome.reported; })) << c.name;
        ASSERT_TRUE(outcome.error) << c.name;
        EXPECT_EQ(outcome.error->kind, c.kind) << c.name;
    }
}

TEST_F(URLConnectionTest, aCancelledConnectionReportsNothing)
{
    m_server.setReply("/slow", { 200, "", true });
    Outcome outcome;
    // The returned connection is kept only so the test can cancel it.
    auto connection = get("/slow", outcome);
    ASSERT_TRUE(m_server.waitForRequests(1));
    connection->cancel();
    // Advancing 10 s, well past the 4 s time-out, shows that cancel also stops the time-out from
    // reporting.
    Clock::advance(10);
    RunLoop::processEvents();
    EXPECT_FALSE(outcome.reported);
}

}
