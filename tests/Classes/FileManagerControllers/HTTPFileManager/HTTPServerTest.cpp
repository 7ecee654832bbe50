/*
 * Drives the server through raw loopback sockets and checks what goes on the wire. The areas
 * covered are static path confinement, byte ranges and multipart ranges, keep-alive against close,
 * segment counts, error replies, the Date format, header and body-length limits, stopping,
 * connection caps, timeouts, short files, host name lookup, Host and Origin checks, and
 * 100-continue. Most tests walk a table of cases, and SCOPED_TRACE names the failing case. Tests
 * that depend on timing switch to the manual clock, which TearDown restores.
 */
#include "HTTPServerFixture.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/net/RegularExpression.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST_F(HTTPServerFixture, staticPathsStayInsideTheDocumentRoot)
{
    writeFile("index.html", "root index");
    writeFile("sub/index.html", "sub index");
    writeFile("ten.bin", "0123456789");
    writeFile("empty.txt", "");
    // The secret files sit in the temporary folder next to the "FileManager" root.
    // "FileManagerSibling" shares the root's name as a prefix, so comparing path strings by prefix
    // alone would not keep it out.
    std::ofstream(folder.filePath("FileManagerSecret.txt").toStdString()) << "secret";
    fs::create_directories(folder.filePath("FileManagerSibling").toStdString());
    std::ofstream(folder.filePath("FileManagerSibling/secret.txt").toStdString()) << "secret";
    // A link inside the root that points to a file outside it.
    fs::create_symlink(folder.filePath("FileManagerSecret.txt").toStdString(), root() + "/link-out");

    struct Case {
        const char* name;
        std::string target;
        int status;
        std::string body;
    };
    // "/sub/.." and "/sub" both name a folder without a trailing slash and get 404. Empty files
    // and names with a query also get 404, because static paths keep the query as part of the
    // name.
    const Case cases[] = {
        { "one slash serves the index", "/", 200, "root index" },
        { "two leading slashes are one", "//", 200, "root index" },
        { "folder path ending in a slash", "/sub/", 200, "sub index" },
        { "plain file", "/ten.bin", 200, "0123456789" },
        { "climb out and back in", "/sub/../ten.bin", 200, "0123456789" },
        { "dot and empty segments", "/./sub//./index.html", 200, "sub index" },
        { "a last dot-dot names the root folder", "/sub/..", 404, "" },
        { "climb above the root from below", "/sub/../../FileManagerSecret.txt", 404, "" },
        { "climb above the root", "/../FileManagerSecret.txt", 404, "" },
        { "sibling folder sharing the root's name", "/../FileManagerSibling/secret.txt", 404, "" },
        { "symbolic link leading out", "/link-out", 404, "" },
        { "folder without slash", "/sub", 404, "" },
        { "empty file", "/empty.txt", 404, "" },
        { "nothing there", "/nothing", 404, "" },
        { "query is part of the name", "/ten.bin?x=1", 404, "" },
        { "percent escapes are not decoded", "/%2e%2e/FileManagerSecret.txt", 404, "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto response = requestOnce(port(), get(c.target));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, c.status);
        EXPECT_EQ(response->body, c.body);
        EXPECT_FALSE(response->hasHeader("content-type")) << "files carry no content type";
    }
}

TEST_F(HTTPServerFixture, byteRangesSendExactlyTheRequestedBytes)
{
    writeFile("ten.bin", "0123456789");
    struct Case {
        const char* name;
        std::string range;
        int status;
        std::string contentRange;
        std::string body;
    };
    // On the 10-byte file, "bytes=5-100" is clipped to 5-9 ("56789"), and "bytes=-3" means 10-3=7
    // to 9 ("789"). Overlapping, reversed, out-of-range or malformed ranges fall back to a plain
    // 200 with the whole file.
    const Case cases[] = {
        { "first byte", "bytes=0-0", 206, "bytes 0-0/10", "0" },
        { "end past the last byte is cut", "bytes=5-100", 206, "bytes 5-9/10", "56789" },
        { "suffix", "bytes=-3", 206, "bytes 7-9/10", "789" },
        { "open end", "bytes=8-", 206, "bytes 8-9/10", "89" },
        { "single number", "bytes=4", 206, "bytes 4-4/10", "4" },
        { "unit without case and spaces", " Bytes = 1-2 ", 206, "bytes 1-2/10", "12" },
        { "overlapping ranges", "bytes=0-4,3-6", 200, "", "0123456789" },
        { "start past the end", "bytes=10-", 200, "", "0123456789" },
        { "suffix longer than the file", "bytes=-11", 200, "", "0123456789" },
        { "reversed", "bytes=5-4", 200, "", "0123456789" },
        { "other unit", "items=0-1", 200, "", "0123456789" },
        { "garbage", "bytes=a-b", 200, "", "0123456789" },
    };
    // All on one kept-alive connection: a Content-Length that disagreed with the bytes sent
    // would garble the next response.
    LoopbackClient client(port());
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(client.send(get("/ten.bin", "Range: " + c.range + "\r\n")));
        auto response = client.readResponse();
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, c.status);
        EXPECT_EQ(response->header("content-range"), c.contentRange);
        EXPECT_EQ(response->body, c.body);
        EXPECT_EQ(response->header("accept-ranges"), "bytes");
    }
    RunLoop::runUntil([] { return false; }, 0.02);
    // After the run loop has been pumped, any byte beyond the announced lengths would show up as
    // pending.
    EXPECT_EQ(client.pending(), "") << "nothing beyond the announced lengths";
}

TEST_F(HTTPServerFixture, severalRangesMakeAMultipartResponse)
{
    std::string contents;
    // The bytes cycle through 23 letters, so a part taken from the wrong offset would not compare
    // equal.
    for (int i = 0; i < 1500000; ++i)
        contents += char('A' + i % 23);
    writeFile("big.bin", contents);
    LoopbackClient client(port());
    // The last range is inclusive, from 600000 to 1300000, which is 1300000-600000+1 = 700001
    // bytes, matching the substr below.
    ASSERT_TRUE(client.send(get("/big.bin", "Range: bytes=0-1,5-6,600000-1300000\r\n")));
    auto response = client.readResponse(true, 10);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 206);
    auto type = response->header("content-type");
    // The boundary must be exactly 36 characters of hex digits and hyphens.
    auto match = RegularExpression("^multipart/byteranges; boundary=([-0-9a-f]{36})$").firstMatch(type);
    ASSERT_TRUE(match) << type;
    std::string boundary = *(*match)[1];
    // Each part starts with CRLF, "--boundary" and its own Content-Range. The body ends with
    // "--boundary--" and a CRLF.
    std::string expected = "\r\n--" + boundary + "\r\nContent-Range: bytes 0-1/1500000\r\n\r\n" + contents.substr(0, 2)
        + "\r\n--" + boundary + "\r\nContent-Range: bytes 5-6/1500000\r\n\r\n" + contents.substr(5, 2)
        + "\r\n--" + boundary + "\r\nContent-Range: bytes 600000-1300000/1500000\r\n\r\n" + contents.substr(600000, 700001)
        + "\r\n--" + boundary + "--\r\n";
    // EXPECT_TRUE keeps a failure from printing strings hundreds of kilobytes long.
    EXPECT_TRUE(response->body == expected) << "multipart body differs";

    // A whole-file request right after the multipart reply shows that the reply's length was
    // exact.
    ASSERT_TRUE(client.send(get("/big.bin")));
    auto whole = client.readResponse(true, 10);
    ASSERT_TRUE(whole) << "the connection serves the next request";
    EXPECT_TRUE(whole->body == contents);
}

TEST_F(HTTPServerFixture, keepAliveOrCloseFollowsTheKindOfReply)
{
    writeFile("a.txt", "a");
    struct Case {
        const char* name;
        std::string request;
        int status;
        bool closes;
    };
    // 404, 405 and 505 keep the connection open. The redirect, the text reply and the 400 close
    // it.
    const Case cases[] = {
        { "whole file", get("/a.txt"), 200, false },
        { "head", "HEAD /a.txt HTTP/1.1\r\n" + hostField() + "\r\n", 200, false },
        { "not found", get("/none"), 404, false },
        { "not found from the handler", get("/files/missing"), 404, false },
        { "unknown method", "PUT /a.txt HTTP/1.1\r\n" + hostField() + "Content-Length: 0\r\n\r\n", 405, false },
        { "old version", "GET /a.txt HTTP/1.0\r\n\r\n", 505, false },
        { "redirect", "POST /files/upload HTTP/1.1\r\n" + hostField() + "\r\n", 302, true },
        { "text", get("/files/list"), 200, true },
        { "bad request", "GARBAGE\r\n\r\n", 400, true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackClient client(port());
        ASSERT_TRUE(client.send(c.request));
        // The argument is false only when the request starts with "HEAD", because a HEAD reply has
        // no body.
        auto response = client.readResponse(c.request.rfind("HEAD", 0) != 0);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, c.status);
        if (c.closes) {
            EXPECT_TRUE(client.waitForClose());
            continue;
        }
        // A second request on the same socket proves that the connection stayed usable.
        ASSERT_TRUE(client.send(get("/a.txt")));
        auto next = client.readResponse();
        ASSERT_TRUE(next) << "a second request on the same connection is served";
        EXPECT_EQ(next->body, "a");
    }
}

TEST_F(HTTPServerFixture, aSmallFileResponseLeavesAsOneSegment)
{
    // A header sent on its own would wake the client once for it and once for the body.
    writeFile("four.bin", std::string(4096, 'x'));
    struct Case {
        const char* name;
        std::string extraHeaders;
        size_t bodyLength;
    };
    const Case cases[] = {
        { "whole file", "", 4096 },
        { "one range", "Range: bytes=100-1099\r\n", 1000 },
    };
    LoopbackClient client(port());
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t before = client.dataSegmentsReceived();
        ASSERT_TRUE(client.send(get("/four.bin", c.extraHeaders)));
        auto response = client.readResponse();
        ASSERT_TRUE(response);
        EXPECT_EQ(response->body.size(), c.bodyLength);
        // The header and the body must arrive in a single data segment, for both a whole file and
        // a single range.
        EXPECT_EQ(client.dataSegmentsReceived() - before, 1u);
    }
}

TEST_F(HTTPServerFixture, errorRepliesCarryTheirStatusVersionAndEmptyBody)
{
    auto oldVersion = requestOnce(port(), "GET / HTTP/1.0\r\n\r\n");
    ASSERT_TRUE(oldVersion);
    EXPECT_EQ(oldVersion->statusLine, "HTTP/1.0 505 HTTP Version Not Supported");
    EXPECT_EQ(oldVersion->header("content-length"), "0");

    // The HEAD request goes to the /files handler, which reports the method as unknown.
    auto head = requestOnce(port(), "HEAD /files/whatever HTTP/1.1\r\n" + hostField() + "\r\n", false);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 405) << "the handler decides on its own paths";

    auto deleteStatic = requestOnce(port(), "DELETE /index.html HTTP/1.1\r\n" + hostField() + "\r\n");
    ASSERT_TRUE(deleteStatic);
    EXPECT_EQ(deleteStatic->status, 405);
    EXPECT_FALSE(deleteStatic->header("date").empty());
}

TEST_F(HTTPServerFixture, dateHeaderIsAnIMFFixdate)
{
    using namespace std::chrono;
    EXPECT_EQ(HTTPConnection::dateAsString(system_clock::time_point(seconds(784111777))), "Sun, 06 Nov 1994 08:49:37 GMT");
    // 784111777999 ms falls within second 784111777, so the fraction is truncated rather than
    // rounded.
    EXPECT_EQ(HTTPConnection::dateAsString(system_clock::time_point(milliseconds(784111777999))), "Sun, 06 Nov 1994 08:49:37 GMT")
        << "the same second";
    EXPECT_EQ(HTTPConnection::dateAsString(system_clock::time_point(seconds(784111778))), "Sun, 06 Nov 1994 08:49:38 GMT")
        << "the next second";
    writeFile("a.txt", "a");
    auto response = requestOnce(port(), get("/a.txt"));
    ASSERT_TRUE(response);
    // The live header must have the fixed "Day, DD Mon YYYY HH:MM:SS GMT" shape.
    EXPECT_TRUE(RegularExpression(R"(^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} \d\d:\d\d:\d\d GMT$)")
                    .matches(response->header("date")))
        << response->header("date");
}

TEST_F(HTTPServerFixture, headerLimits)
{
    writeFile("a.txt", "a");
    // The Host field counts among the 99.
    std::string fields99 = hostField(), fields100;
    // The Host field plus 98 "X-F" fields make 99 fields. Together with the request line that is
    // 100 lines.
    for (int i = 0; i < 98; ++i)
        fields99 += "X-F" + std::to_string(i) + ": v\r\n";
    fields100 = fields99 + "X-Last: v\r\n";

    auto served = requestOnce(port(), "GET /a.txt HTTP/1.1\r\n" + fields99 + "\r\n");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200) << "a request line and 99 fields are served";

    LoopbackClient tooMany(port());
    // No blank line is sent: the 101st line alone is enough for the connection to close, before
    // the header ends.
    ASSERT_TRUE(tooMany.send("GET /a.txt HTTP/1.1\r\n" + fields100));
    EXPECT_TRUE(tooMany.waitForClose()) << "the 101st line closes the connection";
    EXPECT_EQ(tooMany.pending(), "") << "without a reply";

    LoopbackClient longLine(port());
    // A request line over 8200 characters long closes the connection without a reply.
    ASSERT_TRUE(longLine.send("GET /" + std::string(8200, 'a') + " HTTP/1.1\r\n" + hostField() + "\r\n"));
    EXPECT_TRUE(longLine.waitForClose());
    EXPECT_EQ(longLine.pending(), "");

    std::string bulky;
    // Each field is 8010 bytes, under the line limit tested above, but five of them total 40050
    // bytes, which trips the total-size cap and gives 431.
    for (int i = 0; i < 5; ++i)
        bulky += "X-Big" + std::to_string(i) + ": " + std::string(8000, 'v') + "\r\n";
    auto tooLarge = requestOnce(port(), get("/a.txt", bulky));
    ASSERT_TRUE(tooLarge);
    EXPECT_EQ(tooLarge->status, 431) << "the total header size is capped";
}

TEST_F(HTTPServerFixture, contentLengthAndTransferEncodingAreCheckedBeforeAnyBody)
{
    struct Case {
        const char* name;
        std::string fields;
        int status;
    };
    // 2147483648 is 2^31, one past the 31-bit range, and gets 413. A number too long to parse gets
    // 400. A form body of 65537 bytes is expected to be over its cap.
    const Case cases[] = {
        { "negative", "Content-Length: -1\r\n", 400 },
        { "not a number", "Content-Length: ten\r\n", 400 },
        { "signed", "Content-Length: +5\r\n", 400 },
        { "conflicting list", "Content-Length: 5, 6\r\n", 400 },
        { "conflicting fields", "Content-Length: 5\r\nContent-Length: 6\r\n", 400 },
        { "beyond 31 bits", "Content-Length: 2147483648\r\n", 413 },
        { "huge", "Content-Length: 99999999999999999999999\r\n", 400 },
        { "chunked", "Transfer-Encoding: chunked\r\n", 501 },
        { "form body over its cap", "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 65537\r\n", 413 },
        { "boundary over 70 characters", "Content-Type: multipart/form-data; boundary=" + std::string(71, 'b') + "\r\nContent-Length: 10\r\n", 400 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackClient client(port());
        // No body is sent, so the status must be decided from the header alone, and the connection
        // then closes.
        ASSERT_TRUE(client.send("POST /files/list HTTP/1.1\r\n" + hostField() + c.fields + "\r\n"));
        auto response = client.readResponse();
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, c.status);
        EXPECT_TRUE(client.waitForClose());
    }
    // A list of equal values such as "3, 3" is accepted, and the three-byte body is echoed back as
    // "a=b;".
    auto agreeing = requestOnce(port(), "POST /files/list HTTP/1.1\r\n" + hostField() + "Content-Length: 3, 3\r\n\r\na=b");
    ASSERT_TRUE(agreeing);
    EXPECT_EQ(agreeing->body, "a=b;");
}

TEST_F(HTTPServerFixture, stopClosesEveryConnectionWithoutAnswersOrDeathNotices)
{
    writeFile("a.txt", "a");
    LoopbackClient keptAlive(port());
    ASSERT_TRUE(keptAlive.send(get("/a.txt")));
    ASSERT_TRUE(keptAlive.readResponse());
    LoopbackClient waitingForHandler(port());
    ASSERT_TRUE(waitingForHandler.send(get("/files/later")));
    // Waits until both sockets are counted, so stop has a kept-alive connection and one waiting on
    // a handler to close.
    ASSERT_TRUE(RunLoop::runUntil([&] { return server->numberOfHTTPConnections() == 2; }));

    EXPECT_TRUE(server->stop());
    EXPECT_EQ(server->numberOfHTTPConnections(), 0u);
    // The handler is released only after stop, so its reply reaches a connection that is already
    // gone.
    releaseLater = true;
    keptAlive.send(get("/a.txt"));
    EXPECT_TRUE(keptAlive.waitForClose());
    EXPECT_TRUE(waitingForHandler.waitForClose());
    EXPECT_EQ(keptAlive.pending(), "");
    EXPECT_EQ(waitingForHandler.pending(), "") << "the handler's late reply is dropped";
    // Gives any late death notice 0.05 s to arrive before checking that none came.
    RunLoop::runUntil([] { return false; }, 0.05);
    EXPECT_TRUE(died.empty());
    EXPECT_FALSE(LoopbackClient(port()).isConnected()) << "nothing listens any more";
}

TEST_F(HTTPServerFixture, departingClientsAreDroppedFromTheServer)
{
    {
        // The client closes at the end of this scope, which yields exactly one death notice.
        LoopbackClient client(port());
        ASSERT_TRUE(RunLoop::runUntil([&] { return server->numberOfHTTPConnections() == 1; }));
    }
    ASSERT_TRUE(RunLoop::runUntil([&] { return server->numberOfHTTPConnections() == 0; }));
    ASSERT_EQ(died.size(), 1u);
}

TEST_F(HTTPServerFixture, stalledClientsDoNotKeepANormalClientOut)
{
    writeFile("a.txt", "a");
    std::vector<std::unique_ptr<LoopbackClient>> stalled;
    for (int i = 0; i < 300; ++i) {
        stalled.push_back(std::make_unique<LoopbackClient>(port()));
        // Each of the 300 clients stops partway through a header line, holding a connection with
        // an unfinished header.
        ASSERT_TRUE(stalled.back()->send("GET /a.txt HTTP/1.1\r\nHo"));
    }
    ASSERT_TRUE(RunLoop::runUntil([&] { return server->numberOfHTTPConnections() == 300; }, 10));
    auto response = requestOnce(port(), get("/a.txt"));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    EXPECT_GT(server->maxConnections(), 300u);
}

TEST_F(HTTPServerFixture, oneAddressHoldsAtMostHalfOfTheConnections)
{
    server->stop();
    // With a cap of 8, a single address may hold 4 connections. All test clients share 127.0.0.1.
    server->setMaxConnections(8);
    ASSERT_TRUE(server->start());
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (int i = 0; i < 4; ++i)
        clients.push_back(std::make_unique<LoopbackClient>(port()));
    ASSERT_TRUE(RunLoop::runUntil([&] { return server->numberOfHTTPConnections() == 4; }));
    LoopbackClient oneMore(port());
    EXPECT_TRUE(oneMore.waitForClose()) << "a fifth connection from the same address is refused";
    // Dropping one client brings the count to 3, which leaves room for requestOnce.
    clients.pop_back();
    ASSERT_TRUE(RunLoop::runUntil([&] { return server->numberOfHTTPConnections() == 3; }));
    writeFile("a.txt", "a");
    auto response = requestOnce(port(), get("/a.txt"));
    ASSERT_TRUE(response) << "a freed place takes a new client";
}

TEST_F(HTTPServerFixture, slowAndIdleClientsTimeOut)
{
    Clock::useManualClock();
    writeFile("a.txt", "a");
    LoopbackClient idle(port());
    LoopbackClient slowHeader(port());
    LoopbackClient stalledBody(port());
    LoopbackClient keptAlive(port());
    // These four hold different states: idle sends nothing, slowHeader stops inside a field,
    // stalledBody sends 3 of its 100 body bytes, and keptAlive has finished a request.
    ASSERT_TRUE(slowHeader.send("GET /a.txt HTTP/1.1\r\n" + hostField() + "X-Slow:"));
    ASSERT_TRUE(stalledBody.send("POST /files/list HTTP/1.1\r\n" + hostField() + "Content-Length: 100\r\n\r\nabc"));
    ASSERT_TRUE(keptAlive.send(get("/a.txt")));
    ASSERT_TRUE(keptAlive.readResponse());
    ASSERT_TRUE(RunLoop::runUntil([&] { return progress.size() == 1; })) << "the body has started";

    // One unit short of the header timeout, all four connections are still open. Two more units
    // push past it.
    Clock::advance(HTTPConnection::kHeaderTimeout - 1);
    RunLoop::runUntil([] { return false; }, 0.02);
    EXPECT_EQ(server->numberOfHTTPConnections(), 4u);
    Clock::advance(2);
    EXPECT_TRUE(idle.waitForClose()) << "no header within its time from the accept";
    EXPECT_TRUE(slowHeader.waitForClose()) << "half a header holds no slot";
    RunLoop::runUntil([] { return false; }, 0.02);
    EXPECT_FALSE(stalledBody.sawClose()) << "a body has its own rate window";
    EXPECT_FALSE(keptAlive.sawClose()) << "a kept-alive connection may idle longer than a header takes";

    // The total advance is kHeaderTimeout-1+2 plus the difference, which is
    // kKeepAliveIdleTimeout+1. That is past the keep-alive idle limit, and by then the stalled
    // body is closed as well.
    Clock::advance(HTTPConnection::kKeepAliveIdleTimeout - HTTPConnection::kHeaderTimeout);
    EXPECT_TRUE(stalledBody.waitForClose());
    EXPECT_TRUE(keptAlive.waitForClose());
    ASSERT_TRUE(RunLoop::runUntil([&] { return server->numberOfHTTPConnections() == 0; }));
}

TEST_F(HTTPServerFixture, aBodyMustKeepItsMinimumRate)
{
    Clock::useManualClock();
    // The number of bytes the minimum rate requires within one window.
    const size_t window = size_t(HTTPConnection::kMinimumBodyBytesPerSecond * HTTPConnection::kBodyRateWindow);
    LoopbackClient client(port());
    ASSERT_TRUE(client.send("POST /files/upload HTTP/1.1\r\n" + hostField()
        + "Content-Type: multipart/form-data; boundary=B\r\nContent-Length: " + std::to_string(4 * window) + "\r\n\r\n"));
    ASSERT_TRUE(client.send("--B\r\nContent-Disposition: form-data; name=\"newfile\"; filename=\"a.bin\"\r\n\r\n"
        + std::string(window, 'x')));
    // Waits until the progress notices outnumber the chunks in one window, which shows the first
    // window's bytes were read.
    ASSERT_TRUE(RunLoop::runUntil([&] { return progress.size() > window / HTTPConnection::kBodyChunkLength; }));
    Clock::advance(HTTPConnection::kBodyRateWindow);
    RunLoop::runUntil([] { return false; }, 0.02);
    EXPECT_FALSE(client.sawClose()) << "a window's worth arrived in the window";
    // Half a window in the next window falls below the minimum rate, so advancing the clock must
    // close the connection.
    ASSERT_TRUE(client.send(std::string(window / 2, 'x')));
    RunLoop::runUntil([] { return false; }, 0.05);
    Clock::advance(HTTPConnection::kBodyRateWindow);
    EXPECT_TRUE(client.waitForClose()) << "half the minimum in the next window";
}

TEST_F(HTTPServerFixture, fileThatEndsShortWhileSentClosesTheConnection)
{
    LoopbackClient client(port());
    ASSERT_TRUE(client.send(get("/files/shrinking")));
    ASSERT_TRUE(client.waitFor("\r\n\r\n"));
    EXPECT_TRUE(client.waitForClose());
    // The header promised 100000 bytes before the file was cut, so the server can only close the
    // connection.
    EXPECT_NE(client.pending().find("Content-Length: 100000"), std::string::npos);
}

TEST_F(HTTPServerFixture, hostNameIsTheNamedInterfacesAddressLoopbackIncluded)
{
    // hostName reads the interface named by this variable. "lo" gives the loopback address, and an
    // unknown name gives nullopt.
    setenv("QUELVARIN_WIFI_INTERFACE", "lo", 1);
    EXPECT_EQ(server->hostName(), std::optional<std::string>("127.0.0.1"));
    setenv("QUELVARIN_WIFI_INTERFACE", "no-such-interface", 1);
    EXPECT_EQ(server->hostName(), std::nullopt);
    unsetenv("QUELVARIN_WIFI_INTERFACE");
}

TEST_F(HTTPServerFixture, onlyThisServersOwnNamesAreServed)
{
    writeFile("a.txt", "a");
    const std::string port = std::to_string(this->port());
    auto getWithHost = [](const std::string& hostLine) { return "GET /a.txt HTTP/1.1\r\n" + hostLine + "\r\n"; };
    struct Case {
        const char* label;
        std::string request;
        int status;
    };
    const Case cases[] = {
        { "the loopback address", getWithHost("Host: 127.0.0.1:" + port + "\r\n"), 200 },
        { "localhost in capitals", getWithHost("Host: LOCALHOST:" + port + "\r\n"), 200 },
        { "no Host at all", getWithHost(""), 400 },
        { "a rebound name", getWithHost("Host: attacker.example:" + port + "\r\n"), 400 },
        { "the right address on another port", getWithHost("Host: 127.0.0.1:" + std::to_string(this->port() + 1) + "\r\n"), 400 },
        { "no port while not on port 80", getWithHost("Host: 127.0.0.1\r\n"), 400 },
        { "two Hosts", getWithHost("Host: 127.0.0.1:" + port + "\r\nHost: attacker.example\r\n"), 400 },
        { "a version 1.0 request is answered for its version first", "GET /a.txt HTTP/1.0\r\n\r\n", 505 },
        { "a cross-site POST", "POST /files/list HTTP/1.1\r\n" + hostField() + "Origin: http://attacker.example\r\n\r\n", 403 },
        { "a POST from the own page", "POST /files/list HTTP/1.1\r\n" + hostField() + "Origin: http://127.0.0.1:" + port + "\r\n\r\n", 200 },
    };
    for (const auto& c : cases) {
        auto response = requestOnce(this->port(), c.request);
        ASSERT_TRUE(response) << c.label;
        EXPECT_EQ(response->status, c.status) << c.label;
    }
}

TEST_F(HTTPServerFixture, expectContinueIsAnsweredBeforeTheBody)
{
    auto body = multipartBody("B0undary", "a.txt", "data");
    auto header = [&](const std::string& hostLine) {
        return "POST /files/upload HTTP/1.1\r\n" + hostLine + "Expect: 100-continue\r\n"
            + "Content-Type: multipart/form-data; boundary=B0undary\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    };
    LoopbackClient client(port());
    ASSERT_TRUE(client.send(header(hostField())));
    ASSERT_TRUE(client.waitFor("\r\n\r\n"));
    // takePending clears the buffer, so readResponse below sees only the 302.
    EXPECT_EQ(client.takePending(), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(client.send(body));
    auto response = client.readResponse();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 302);
    ASSERT_EQ(uploads.size(), 1u);

    LoopbackClient refused(port());
    ASSERT_TRUE(refused.send(header("Host: attacker.example\r\n")));
    auto refusal = refused.readResponse();
    ASSERT_TRUE(refusal);
    // With a wrong Host, the reply is a 400 with "Connection: close" and no 100 Continue, so the
    // body is never read.
    EXPECT_EQ(refusal->status, 400) << "refused without reading the body";
    EXPECT_EQ(refusal->header("connection"), "close") << "a client must not reuse a connection that closes";
    EXPECT_TRUE(refused.waitForClose());
    EXPECT_EQ(uploads.size(), 1u);
    // The only start notice is the one from the first upload.
    EXPECT_TRUE(started.size() == 1) << "nothing of the refused body was read";
}
