// Bonjour publication against a real avahi-daemon. The test runs itself a second time inside a
// private network and mount namespace (unshare --net --mount) with only the loopback interface,
// where it starts its own system D-Bus and avahi-daemon; no packet leaves the machine. Inside,
// it first publishes with no daemon running (the server must keep serving), then with one, and
// looks for the service with avahi-browse.

#include "FileManagerControllers/HTTPFileManager/HTTPServer.h"
#include "platform/core/RunLoop.h"
#include "tests/support/LoopbackClient.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

constexpr const char* kInsideVariable = "QV_BONJOUR_NAMESPACE";
constexpr const char* kServiceName = "Quelvarin Test";

// Beside this source file.
std::string daemonsScript()
{
    return QV_SOURCE_DIR "/tests/Classes/FileManagerControllers/HTTPFileManager/bonjour_daemons.sh";
}

struct ProcessResult {
    int exitCode { -1 };
    std::string output;
};

ProcessResult run(const QString& program, const QStringList& arguments, int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll().toStdString() };
}

void publishInsideTheNamespace()
{
    QTemporaryDir folder;
    std::string bus = folder.filePath("bus").toStdString();
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", QByteArray::fromStdString("unix:path=" + bus + "/system_bus_socket"));
    std::filesystem::create_directories(folder.filePath("root").toStdString());

    auto server = HTTPServer::create();
    server->setType("_http._tcp.");
    server->setName(kServiceName);
    server->setInterfaceAddress("127.0.0.1");
    server->setDocumentRoot(folder.filePath("root").toStdString());
    server->setTXTRecordDictionary({ { "path", "/" } });

    // No daemon yet: the publication fails and the server serves all the same.
    ASSERT_TRUE(server->start());
    ASSERT_TRUE(RunLoop::runUntil([&] { return server->publication() == HTTPServer::Publication::Failed; }, 10));
    auto response = requestOnce(server->port(), "GET /none HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server->port()) + "\r\n\r\n");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 404);
    server->stop();

    auto started = run("bash", { QString::fromStdString(daemonsScript()), "start", QString::fromStdString(bus) });
    ASSERT_EQ(started.exitCode, 0) << started.output;
    ASSERT_TRUE(server->start());
    bool published = RunLoop::runUntil([&] { return server->publication() != HTTPServer::Publication::Publishing; }, 15);
    EXPECT_TRUE(published && server->publication() == HTTPServer::Publication::Published);
    auto browsed = run("avahi-browse", { "--resolve", "--terminate", "--parsable", "_http._tcp" });
    server->stop();
    run("bash", { QString::fromStdString(daemonsScript()), "stop", QString::fromStdString(bus) });

    EXPECT_EQ(browsed.exitCode, 0) << browsed.output;
    std::string expected = "=;lo;IPv4;Quelvarin\\032Test;Web Site;local;";
    EXPECT_NE(browsed.output.find(expected), std::string::npos) << browsed.output;
    EXPECT_NE(browsed.output.find(";127.0.0.1;" + std::to_string(server->port()) + ";\"path=/\""), std::string::npos) << browsed.output;
}

}

TEST(HTTPServerBonjour, publishedServiceIsSeenByAvahiBrowseInAPrivateNetwork)
{
    if (qEnvironmentVariableIsSet(kInsideVariable))
        return publishInsideTheNamespace();

    for (const char* tool : { "unshare", "ip", "mount", "dbus-daemon", "avahi-daemon", "avahi-browse" })
        ASSERT_FALSE(QStandardPaths::findExecutable(tool, { "/usr/sbin", "/usr/bin", "/sbin", "/bin" }).isEmpty())
            << tool << " is missing (scripts/setup installs it)";
    ASSERT_TRUE(std::filesystem::exists(daemonsScript())) << daemonsScript() << " is missing";
    auto probe = run("unshare", { "--net", "--mount", "true" });
    if (probe.exitCode != 0)
        GTEST_SKIP() << "unshare --net --mount is not permitted here, so no private network can be made: " << probe.output;

    // Inside: loopback up with multicast, a fresh /run, then this test again.
    QString self = QFileInfo("/proc/self/exe").symLinkTarget();
    QStringList inside { "--net", "--mount", "--fork", "--", "sh", "-c",
        "ip link set lo up && ip link set lo multicast on && mount -t tmpfs tmpfs /run && exec \"$0\" \"$@\"", self,
        "--gtest_filter=HTTPServerBonjour.publishedServiceIsSeenByAvahiBrowseInAPrivateNetwork" };
    qputenv(kInsideVariable, "1");
    auto result = run("unshare", inside, 90000);
    qunsetenv(kInsideVariable);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Failed to Publish Service: domain(local.) type(_http._tcp.) name(Quelvarin Test)"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Bonjour Service Published: domain(local.) type(_http._tcp.) name(Quelvarin Test)"), std::string::npos)
        << result.output;
}
