#pragma once

// The Wi-Fi transfer screen. While it exists the web file manager's server runs: the screen
// shows the address to open in a browser on the same network and reports uploads, deletions
// and cancelled uploads that the server announces by notifications. It stops the server when
// it leaves the screen (or, at the latest, when it goes).
//
// Its class also keeps the web file manager's process-wide current folder: a non-owning
// reference into the vault tree, read and written on the main thread.

#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Directory;
class HTTPConnection;
class HTTPServer;
class Label;
class ProgressView;

class FileManagerController : public ViewController, public AlertViewDelegate {
public:
    // The port a computer's browser opens.
    static constexpr uint16_t kServerPort = 8080;

    static std::shared_ptr<Directory> getCurrentFileManagerDirectory();
    static void setCurrentFileManagerDirectory(const std::shared_ptr<Directory>& directory);

    // The web file manager's server, not yet started: the bundle's "FileManager" pages, the
    // /files routes, and Bonjour publication under the product name.
    static std::shared_ptr<HTTPServer> createServer(uint16_t port = kServerPort);

    // init: makes the screen and starts the server (the default one when none is given).
    static std::shared_ptr<FileManagerController> create(std::shared_ptr<HTTPServer> server = nullptr);
    // Where the default server comes from: createServer() unless set (tests keep the server
    // of screens opened from the menu on a free loopback port this way).
    using ServerFactory = std::function<std::shared_ptr<HTTPServer>()>;
    static void setServerFactory(ServerFactory factory);
    FileManagerController();
    ~FileManagerController() override;

    // The address shown for a host and port ("http://host" on port 80).
    static std::string addressText(const std::string& host, uint16_t port);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void btnDone_Pressed();

    // Notification handlers.
    void uploadingStarted(const std::string& fileName);
    void updateUploadingStatus(const std::string& progressText);
    void uploadingFinished(const std::string& fileName);
    // An upload the server answered with an error: nothing was stored.
    void uploadingFailed(const std::string& fileName);
    void fileDeleted(const std::string& itemName);
    void connectionCanceled(const HTTPConnection& connection);
    void wrongSize();

    // AlertViewDelegate: the connection-failed alert closes the screen.
    void alertViewDidDismissWithButtonIndex(AlertView& alertView, int buttonIndex) override;

    const std::shared_ptr<HTTPServer>& httpServer() const { return m_httpServer; }
    bool serverIsRunning() const { return m_serverIsRunning; }
    std::shared_ptr<Label> fileNameLabel() const { return m_fileNameLabel; }
    std::shared_ptr<ProgressView> uploadProgress() const { return m_uploadProgress; }
    std::shared_ptr<Label> urlLabel() const { return m_urlLabel; }
    std::shared_ptr<Label> instrLable1() const { return m_instrLable1; }
    std::shared_ptr<Label> instrLable2() const { return m_instrLable2; }

private:
    void init(std::shared_ptr<HTTPServer> server);
    void stopServer();
    void showStatus(const std::string& first, const std::string& second);

    std::shared_ptr<HTTPServer> m_httpServer;
    std::shared_ptr<Label> m_fileNameLabel;
    std::shared_ptr<ProgressView> m_uploadProgress;
    std::shared_ptr<Label> m_urlLabel;
    std::shared_ptr<Label> m_instrLable1;
    std::shared_ptr<Label> m_instrLable2;
    bool m_serverIsRunning { false };
    bool m_isIdleTimerDisabled { false };
    // The cancellation alert on screen: a client that keeps cutting uploads gets one at a time.
    std::weak_ptr<AlertView> m_canceledAlert;
    std::vector<NotificationObserver> m_observers;
};
