/*
 * Tests the Wi-Fi file-transfer screen, which starts an HTTP server when pushed, shows its
 * address, reports uploads and deletes from notifications and stops the server when left. The
 * fixture points the home directory at a temporary folder, fixes the device identifier, clears the
 * vault, sets up a window with a navigation controller and counts import-complete notifications.
 * Each test names the interface through QUELVARIN_WIFI_INTERFACE and talks to the server with raw
 * HTTP requests over loopback. TearDown clears the environment variable and any injected upload
 * failure so nothing carries over to the next test.
 */
#include "FileManagerControllers/HTTPFileManager/FileManagerController.h"
#include "FileManagerControllers/HTTPFileManager/HTTPServer.h"
#include "FileManagerControllers/HTTPFileManager/UploadTemporaryFile.h"
#include "HTTPServerFixture.h"

#include "Classes/Common/FileManager.h"
#include "platform/core/DeviceIdentifier.h"
#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/core/StringFormat.h"
#include "platform/net/NetworkInterfaces.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "tests/Classes/SnapshotForViewing.h"
#include "tests/support/BlockedFrameGrabber.h"
#include "tests/support/LoopbackClient.h"

#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The screen pushed onto a navigation controller in a window, over a fresh vault, with its
// server on a free loopback port and off Bonjour. The Wi-Fi interface is the one a test names.
class FileManagerControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // The home directory is set first, before any vault call in this setup.
        Paths::setHomeDirectory(m_home.path().toStdString());
        // A fixed identifier gives every run the same device identity.
        DeviceIdentifier::setOverride("0123456789abcdef0123456789abcdef01234567");
        FileManager::remove();
        driver = std::make_unique<TestDriver>();
        window = std::make_shared<Window>();
        navigation = std::make_shared<NavigationController>(std::make_shared<ViewController>());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        FileManagerController::setCurrentFileManagerDirectory(FileManager::getRootDirectory());
        // The observer token is kept so that TearDown can drop it before anything else.
        m_importComplete = NotificationCenter::defaultCenter().addObserver("NotifyImportComplete",
            [this](const Notification&) { ++importCompleteCount; });
    }

    void TearDown() override
    {
        // Dropping the observer first means no notification posted while the screen is destroyed
        // reaches a callback that captured this fixture.
        m_importComplete.reset();
        screen.reset();
        navigation.reset();
        window.reset();
        driver.reset();
        unsetenv("QUELVARIN_WIFI_INTERFACE");
        // Each operation's injected failure is set to 0, undoing any failNext a test left behind.
        for (auto operation : { UploadTemporaryFile::Operation::Create, UploadTemporaryFile::Operation::Write, UploadTemporaryFile::Operation::Sync })
            UploadTemporaryFile::failNext(operation, 0);
        FileManagerController::setCurrentFileManagerDirectory(nullptr);
        FileManager::remove();
    }

    static std::shared_ptr<HTTPServer> loopbackServer(uint16_t port = 0)
    {
        auto server = FileManagerController::createServer(port);
        server->setType({});
        server->setInterfaceAddress("127.0.0.1");
        return server;
    }

    // The first interface that the address rule can use, if the machine has one.
    static std::optional<NetworkInterface> wifiInterface()
    {
        // When the interfaces cannot be listed, the result is "no interface", and tests that need
        // one skip.
        auto interfaces = NetworkInterfaces::list();
        if (!interfaces)
            return std::nullopt;
        for (auto& interface : *interfaces) {
            // Only an interface that is up, has an IPv4 address and is not loopback qualifies; the
            // first such one in the list is used.
            if (interface.isIPv4 && interface.isUp && !interface.isLoopback)
                return interface;
        }
        return std::nullopt;
    }

    void pushScreen(std::shared_ptr<HTTPServer> server = nullptr)
    {
        // Uses the loopback server unless the test passes its own, then advances one second so the
        // push animation and server start finish.
        screen = FileManagerController::create(server ? server : loopbackServer());
        navigation->pushViewController(screen, true);
        driver->advance(1);
    }

    bool screenIsShown() const { return navigation->topViewController() == screen; }
    // The file-name label doubles as the screen's status line for uploads and deletes.
    std::string status() const { return screen->fileNameLabel()->text(); }

    std::unique_ptr<TestDriver> driver;
    std::shared_ptr<Window> window;
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<FileManagerController> screen;
    int importCompleteCount { 0 };

private:
    QTemporaryDir m_home;
    NotificationObserver m_importComplete;
};

}

TEST_F(FileManagerControllerTest, addressText)
{
    // Port 80 is left out of the address, while any other port, up to 65535, is appended after a
    // colon.
    EXPECT_EQ(FileManagerController::addressText("192.0.2.7", 8080), "http://192.0.2.7:8080");
    EXPECT_EQ(FileManagerController::addressText("192.0.2.7", 80), "http://192.0.2.7");
    EXPECT_EQ(FileManagerController::addressText("10.1.2.3", 65535), "http://10.1.2.3:65535");
}

TEST_F(FileManagerControllerTest, showsTheAddressWhileItsServerRunsAndStopsItOnLeaving)
{
    auto interface = wifiInterface();
    // Skips rather than fails, since the address shown depends on the machine having such an
    // interface.
    if (!interface)
        GTEST_SKIP() << "this machine has no interface with an IPv4 address besides loopback";
    setenv("QUELVARIN_WIFI_INTERFACE", interface->name.c_str(), 1);
    // Clearing the idle-timer flag first shows that the screen is what disables it.
    Application::shared().setIdleTimerDisabled(false);
    pushScreen();

    ASSERT_TRUE(screenIsShown());
    EXPECT_TRUE(screen->serverIsRunning());
    EXPECT_EQ(screen->title(), localizedString("FileManagerTitle"));
    EXPECT_EQ(screen->urlLabel()->text(), "http://" + interface->address + ":" + std::to_string(screen->httpServer()->port()));
    EXPECT_EQ(screen->instrLable1()->text(), "");
    EXPECT_EQ(screen->instrLable2()->text(), localizedString("BeSureMessage"));
    EXPECT_TRUE(screen->uploadProgress()->isHidden());
    EXPECT_EQ(status(), "");
    EXPECT_EQ(driver->visibleAlert(), nullptr);
    EXPECT_TRUE(screen->navigationItem()->hidesBackButton());
    EXPECT_TRUE(Application::shared().isIdleTimerDisabled());

    // The page is served while the screen is open.
    auto page = requestOnce(screen->httpServer()->port(), "GET / HTTP/1.1\r\n" + hostField(screen->httpServer()->port()) + "\r\n");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<script src=\"app.js\">"), std::string::npos);

    // The port is read before leaving, since the server is stopped afterwards.
    uint16_t port = screen->httpServer()->port();
    // Leaving with the right bar button stops the server, restores the idle timer and posts one
    // import-complete notification.
    screen->navigationItem()->rightBarButtonItem()->press();
    driver->advance(1);
    EXPECT_FALSE(screenIsShown());
    EXPECT_FALSE(screen->serverIsRunning());
    EXPECT_FALSE(screen->httpServer()->isRunning());
    EXPECT_FALSE(Application::shared().isIdleTimerDisabled());
    EXPECT_EQ(importCompleteCount, 1);
    LoopbackClient client(port);
    // Passes if the connection fails, the send fails or no response comes within 0.3 seconds.
    EXPECT_FALSE(client.isConnected() && client.send("GET / HTTP/1.1\r\n\r\n") && client.readResponse(true, 0.3));
}

TEST_F(FileManagerControllerTest, connectionFailureAlertClosesTheScreen)
{
    struct Case {
        const char* label;
        bool portTaken;
        const char* wifiInterface;
    };
    auto interface = wifiInterface();
    // Without a usable interface the port-taken case falls back to "lo", so that only the taken
    // port causes its failure.
    const Case cases[] = {
        { "the port is taken", true, interface ? interface->name.c_str() : "lo" },
        { "no Wi-Fi address", false, "qv-none0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        setenv("QUELVARIN_WIFI_INTERFACE", c.wifiInterface, 1);
        auto blocker = loopbackServer();
        ASSERT_TRUE(blocker->start());
        // In the first case the screen's server asks for the blocker's port; in the second it gets
        // a free port but no address exists.
        pushScreen(loopbackServer(c.portTaken ? blocker->port() : 0));
        EXPECT_FALSE(screen->serverIsRunning());

        auto alert = driver->visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "");
        EXPECT_EQ(alert->message(), c.portTaken ? formatString(localizedString("PortInUseMsg"), int(blocker->port()))
                                                : localizedString("ConnectionFailedMsg"));
        EXPECT_FALSE(screen->httpServer()->isRunning()) << "nothing listens once the screen says it could not start";
        // Only in the no-address case is the port the screen's own; in the other the blocker would
        // answer a connection.
        if (!c.portTaken) {
            LoopbackClient client(screen->httpServer()->port());
            EXPECT_FALSE(client.isConnected());
        }
        // Pressing OK pops the screen, and the server stays stopped.
        ASSERT_TRUE(driver->pressAlertButton(localizedString("OK")));
        driver->advance(1);
        EXPECT_FALSE(screenIsShown());
        EXPECT_FALSE(screen->httpServer()->isRunning());
        blocker->stop();
        // Stopping the blocker and dropping the screen gives the next case a clean start.
        screen.reset();
    }
}

TEST_F(FileManagerControllerTest, aLoopbackInterfaceNamedOnPurposeIsUsed)
{
    // Loopback is accepted when named explicitly, although wifiInterface never picks it.
    setenv("QUELVARIN_WIFI_INTERFACE", "lo", 1);
    pushScreen();
    EXPECT_EQ(driver->visibleAlert(), nullptr);
    EXPECT_TRUE(screen->httpServer()->isRunning());
    EXPECT_EQ(screen->urlLabel()->text(), "http://127.0.0.1:" + std::to_string(screen->httpServer()->port()));
}

TEST_F(FileManagerControllerTest, theServerIsReachableOnlyAtTheAddressTheScreenShows)
{
    struct Case {
        std::string label;
        std::string interface;
        std::string address;
        // Another address of this machine, on which nothing may answer.
        std::string otherAddress;
    };
    std::vector<Case> cases { { "loopback", "lo", "127.0.0.1", "127.0.0.2" } };
    // The reverse is checked from loopback only: no traffic goes to the machine's other address.
    if (auto interface = wifiInterface())
        cases.push_back({ "the machine's own interface", interface->name, interface->address, "127.0.0.1" });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        setenv("QUELVARIN_WIFI_INTERFACE", c.interface.c_str(), 1);
        // No interface address is set here, so the screen must take it from the named interface,
        // as listeningAddress confirms.
        auto server = FileManagerController::createServer(0);
        server->setType({});
        pushScreen(server);
        ASSERT_TRUE(screen->serverIsRunning());
        uint16_t port = server->port();
        EXPECT_EQ(screen->urlLabel()->text(), "http://" + c.address + ":" + std::to_string(port));
        EXPECT_EQ(server->listeningAddress(), c.address);
        // Only a loopback address is connected to directly, so the test sends no traffic to the
        // machine's other address.
        if (c.address.starts_with("127.")) {
            LoopbackClient shown(port, c.address);
            ASSERT_TRUE(shown.isConnected());
            ASSERT_TRUE(shown.send("GET / HTTP/1.1\r\n" + hostField(port) + "\r\n"));
            auto page = shown.readResponse();
            ASSERT_TRUE(page);
            EXPECT_EQ(page->status, 200);
        }
        LoopbackClient elsewhere(port, c.otherAddress);
        EXPECT_FALSE(elsewhere.isConnected()) << "the vault answered at " << c.otherAddress;
        // Popping and dropping the screen stops this case's server before the next one starts.
        navigation->popViewControllerAnimated(false);
        driver->advance(1);
        screen.reset();
    }
}

TEST_F(FileManagerControllerTest, statusLineAndProgressFollowTheNotifications)
{
    // An interface with no address makes the server fail; the alert is then closed without a
    // button press, so the screen stays open for the notification checks.
    setenv("QUELVARIN_WIFI_INTERFACE", "qv-none0", 1);
    pushScreen();
    ButtonPanel::dismissAllWithoutReports();
    auto& center = NotificationCenter::defaultCenter();
    auto text = [](const char* s) { return std::make_shared<std::string>(s); };
    auto& application = Application::shared();

    // Two uploads overlap: the flag saved by the second is what the first restores; the
    // timer stays off while the screen is open either way.
    application.setIdleTimerDisabled(false);
    center.post("UploadingStarted", text("a.jpg"));
    EXPECT_TRUE(application.isIdleTimerDisabled());
    EXPECT_EQ(status(), localizedString("Uploading") + " a.jpg");
    EXPECT_FALSE(screen->uploadProgress()->isHidden());
    center.post("UploadingStarted", text("b.jpg"));
    // Progress comes as text and is parsed, so "0.409500" becomes 0.4095.
    center.post("UploadingProgress", text("0.409500"));
    EXPECT_DOUBLE_EQ(screen->uploadProgress()->progress(), 0.4095);

    center.post("UploadingFinished", text("a.jpg"));
    EXPECT_TRUE(application.isIdleTimerDisabled());
    EXPECT_EQ(status(), "a.jpg " + localizedString("uploaded."));
    EXPECT_TRUE(screen->uploadProgress()->isHidden());
    // A finished upload hides the bar and leaves its progress at 1.0.
    EXPECT_DOUBLE_EQ(screen->uploadProgress()->progress(), 1.0);

    // A delete with an empty name or with no name leaves the previous status in place.
    center.post("FileDeleted", text(""));
    center.post("FileDeleted");
    EXPECT_EQ(status(), "a.jpg " + localizedString("uploaded."));
    center.post("FileDeleted", text("old.txt"));
    EXPECT_EQ(status(), "old.txt " + localizedString("deleted."));

    // A size mismatch is reported with an Error alert and not on the status line.
    center.post("WrongSize");
    auto alert = driver->visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), localizedString("Error"));
}

TEST_F(FileManagerControllerTest, uploadsThroughTheServerAreReportedAndACutOneIsCancelled)
{
    setenv("QUELVARIN_WIFI_INTERFACE", "lo", 1);
    pushScreen();
    ButtonPanel::dismissAllWithoutReports();
    uint16_t port = screen->httpServer()->port();

    auto body = HTTPServerFixture::multipartBody("B0undary", "notes.txt", "some words");
    auto response = requestOnce(port, HTTPServerFixture::uploadRequest(port, "B0undary", body, "/files"));
    ASSERT_TRUE(response);
    // A completed upload is answered with a redirect, and runPending delivers the resulting
    // notification to the screen.
    EXPECT_EQ(response->status, 302);
    driver->runPending();
    EXPECT_EQ(status(), "notes.txt " + localizedString("uploaded."));
    // A .txt upload is filed under the vault's Text folder.
    EXPECT_TRUE(FileSystem::exists(FileManager::rootDirectoryPath() + "/Text/notes.txt"));
    EXPECT_EQ(driver->visibleAlert(), nullptr);

    // A client that goes in the middle of its upload.
    auto big = HTTPServerFixture::multipartBody("B0undary", "big.jpg", std::string(50000, 'x'));
    auto request = HTTPServerFixture::uploadRequest(port, "B0undary", big, "/files");
    {
        LoopbackClient client(port);
        ASSERT_TRUE(client.send(request.substr(0, request.size() / 2)));
        ASSERT_TRUE(RunLoop::runUntil([&] { return status() == localizedString("Uploading") + " big.jpg"; }));
    }
    ASSERT_TRUE(RunLoop::runUntil([&] { return driver->visibleAlert() != nullptr; }));
    auto alert = driver->visibleAlert();
    EXPECT_EQ(alert->title(), localizedString("Warning"));
    EXPECT_EQ(alert->message(), localizedString("File transfer canceled"));
    EXPECT_EQ(status(), "big.jpg " + localizedString(": uploading canceled."));
    EXPECT_TRUE(screen->uploadProgress()->isHidden());
    // A cancelled upload leaves nothing in the upload directory and no file in the vault's
    // Pictures folder.
    EXPECT_EQ(FileSystem::listDirectory(HTTPServer::uploadDirectory()), std::vector<std::string> {});
    EXPECT_FALSE(FileSystem::exists(FileManager::rootDirectoryPath() + "/Pictures/big.jpg"));

    // A client that keeps cutting its uploads gets no pile of alerts.
    for (int i = 0; i < 2; ++i) {
        LoopbackClient client(port);
        ASSERT_TRUE(client.send(request.substr(0, request.size() / 2)));
        ASSERT_TRUE(RunLoop::runUntil([&] { return status() == localizedString("Uploading") + " big.jpg"; }));
        client.close();
        ASSERT_TRUE(RunLoop::runUntil([&] { return status() == "big.jpg " + localizedString(": uploading canceled."); }));
    }
    ASSERT_TRUE(driver->pressAlertButton(localizedString("OK")));
    driver->advance(1);
    EXPECT_EQ(driver->visibleAlert(), nullptr);
}

TEST_F(FileManagerControllerTest, anUploadTheDiskCouldNotTakeEndsWithAFailure)
{
    setenv("QUELVARIN_WIFI_INTERFACE", "lo", 1);
    pushScreen();
    ButtonPanel::dismissAllWithoutReports();
    uint16_t port = screen->httpServer()->port();

    // The next write of the upload's temporary file fails with a full-disk error, which the server
    // answers with 507.
    UploadTemporaryFile::failNext(UploadTemporaryFile::Operation::Write, ENOSPC);
    auto body = HTTPServerFixture::multipartBody("B0undary", "notes.txt", "some words");
    auto response = requestOnce(port, HTTPServerFixture::uploadRequest(port, "B0undary", body, "/files"));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 507);
    driver->runPending();
    EXPECT_EQ(status(), "notes.txt " + localizedString("upload failed."));
    EXPECT_TRUE(screen->uploadProgress()->isHidden());
    EXPECT_FALSE(FileSystem::exists(FileManager::rootDirectoryPath() + "/Text/notes.txt"));
}

TEST_F(FileManagerControllerTest, aSlowVideoHoldsNeitherTheWindowNorTheServer)
{
    setenv("QUELVARIN_WIFI_INTERFACE", "lo", 1);
    pushScreen();
    uint16_t port = screen->httpServer()->port();
    auto notes = HTTPServerFixture::multipartBody("B0undary", "notes.txt", "some words");
    ASSERT_EQ(requestOnce(port, HTTPServerFixture::uploadRequest(port, "B0undary", notes, "/files"))->status, 302);

    // The grabber blocks frame grabbing until release, so the video's thumbnail work stays pending
    // for the checks below.
    BlockedFrameGrabber grabber;
    auto video = HTTPServerFixture::multipartBody("B0undary", "clip.mp4", std::string(20000, 'v'));
    // The upload is answered as soon as the file is stored, even though the frame grab has not
    // finished.
    auto stored = requestOnce(port, HTTPServerFixture::uploadRequest(port, "B0undary", video, "/files"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 302) << "the upload is answered once the file is in the vault";
    ASSERT_TRUE(RunLoop::runUntil([&] { return grabber.grabsStarted() == 1; }));

    // While the frame grab is held: another client downloads, and the window draws.
    auto text = requestOnce(port, "GET /files/Go%20Up%20A%20Directory HTTP/1.1\r\n" + hostField(port) + "\r\n");
    ASSERT_TRUE(text);
    auto opened = requestOnce(port, "GET /files/" + QUrl::toPercentEncoding(QString::fromStdString(localizedString("TextFolder"))).toStdString()
        + " HTTP/1.1\r\n" + hostField(port) + "\r\n");
    ASSERT_TRUE(opened);
    auto download = requestOnce(port, "GET /files/notes.txt HTTP/1.1\r\n" + hostField(port) + "\r\n");
    ASSERT_TRUE(download);
    EXPECT_EQ(download->status, 200);
    EXPECT_EQ(download->body, "some words");
    driver->runPending();
    EXPECT_EQ(status(), "clip.mp4 " + localizedString("uploaded."));
    EXPECT_FALSE(driver->snapshot().isNull());
    saveSnapshotForViewing(*driver, "wifi-transfer-while-a-video-is-read");
    // The blocked frame grab is still queued while the window draws and the server answers.
    EXPECT_EQ(ThumbnailQueue::pendingCount(), 1);

    grabber.release();
    // Once the grab is released the queue drains, and the video's duration property file appears
    // beside it.
    ASSERT_TRUE(RunLoop::runUntil([] { return ThumbnailQueue::pendingCount() == 0; }, 20));
    EXPECT_TRUE(FileSystem::exists(FileManager::rootDirectoryPath() + "/Videos/clip.mp4.duration_property"));
}
