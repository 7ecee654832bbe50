/*
 * Runs the Wi-Fi transfer screen around one HTTPServer. create picks the server (the argument,
 * else the installed factory, else createServer), and init starts it and subscribes to the upload
 * notifications. The server is stopped by viewDidAppear on failure, by viewDidDisappear or by the
 * destructor. Notification handlers reach the controller through a weak reference, so they do
 * nothing once it is gone, and the ones that touch labels first check that the view is loaded. The
 * current folder and the server factory are file-level globals shared by all instances.
 */
#include "FileManagerController.h"

#include "FileResource.h"
#include "HTTPConnection.h"
#include "HTTPServer.h"

#include "Classes/Common/DataModel/Directory.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Screen.h"

#include <cstdlib>

namespace {

std::weak_ptr<Directory> g_currentFileManagerDirectory;
FileManagerController::ServerFactory g_serverFactory;

// The status and instruction texts of the screen.
constexpr double kTextSize = 12;

// Posters put a shared std::string in the object; a missing object yields the empty string, which
// the handlers take as no name and skip.
std::string stringObject(const Notification& notification)
{
    auto text = std::static_pointer_cast<std::string>(notification.object);
    return text ? *text : std::string();
}

std::shared_ptr<Label> makeLabel(const QRectF& frame, int lines)
{
    auto label = std::make_shared<Label>(frame);
    label->setNumberOfLines(lines);
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    label->setAutoresizingMask(AutoresizingFlexibleWidth);
    return label;
}

}

// Null once the directory's owners have released it, since only a weak reference is kept.
std::shared_ptr<Directory> FileManagerController::getCurrentFileManagerDirectory()
{
    return g_currentFileManagerDirectory.lock();
}

void FileManagerController::setCurrentFileManagerDirectory(const std::shared_ptr<Directory>& directory)
{
    g_currentFileManagerDirectory = directory;
}

std::shared_ptr<HTTPServer> FileManagerController::createServer(uint16_t port)
{
    std::string documentRoot = Paths::resourcePath("FileManager");
    logFormat("%@", documentRoot);
    auto server = HTTPServer::create();
    server->setType("_http._tcp.");
    server->setPort(port);
    server->setName(localizedString("Quelvarin"));
    server->setDocumentRoot(documentRoot);
    server->setResourceClass(FileResource::resourceClass());
    return server;
}

std::shared_ptr<FileManagerController> FileManagerController::create(std::shared_ptr<HTTPServer> server)
{
    // An explicit server wins, then a non-empty installed factory, then the default server.
    if (!server)
        server = g_serverFactory ? g_serverFactory() : createServer();
    auto controller = std::make_shared<FileManagerController>();
    controller->init(std::move(server));
    return controller;
}

void FileManagerController::setServerFactory(ServerFactory factory)
{
    g_serverFactory = std::move(factory);
}

FileManagerController::FileManagerController() = default;

FileManagerController::~FileManagerController()
{
    // A screen that never appeared still had its server running.
    stopServer();
}

void FileManagerController::init(std::shared_ptr<HTTPServer> server)
{
    m_httpServer = std::move(server);
    std::string error;
    // Failure is not reported here but by viewDidAppear, which reads startFailure() once the
    // screen is showing.
    m_serverIsRunning = m_httpServer->start(&error);

    // init runs after make_shared in create, so sharedController() has an owner to share with.
    std::weak_ptr<FileManagerController> weakSelf = std::static_pointer_cast<FileManagerController>(sharedController());
    // Each subscription calls its handler only while the controller still exists; the returned
    // observers are kept in m_observers for the controller's lifetime.
    auto observe = [&](const char* name, void (*handler)(FileManagerController&, const Notification&)) {
        m_observers.push_back(NotificationCenter::defaultCenter().addObserver(name, [weakSelf, handler](const Notification& n) {
            if (auto self = weakSelf.lock())
                handler(*self, n);
        }));
    };
    observe("UploadingStarted", [](FileManagerController& self, const Notification& n) { self.uploadingStarted(stringObject(n)); });
    observe("UploadingProgress", [](FileManagerController& self, const Notification& n) { self.updateUploadingStatus(stringObject(n)); });
    observe("UploadingFinished", [](FileManagerController& self, const Notification& n) { self.uploadingFinished(stringObject(n)); });
    observe("UploadingFailed", [](FileManagerController& self, const Notification& n) { self.uploadingFailed(stringObject(n)); });
    observe("FileDeleted", [](FileManagerController& self, const Notification& n) { self.fileDeleted(stringObject(n)); });
    // A notification without a connection object is ignored.
    observe("HTTPConnectionDidDie", [](FileManagerController& self, const Notification& n) {
        if (auto connection = std::static_pointer_cast<HTTPConnection>(n.object))
            self.connectionCanceled(*connection);
    });
    observe("WrongSize", [](FileManagerController& self, const Notification&) { self.wrongSize(); });

    // The device does not sleep while the screen is open.
    Application::shared().setIdleTimerDisabled(true);
}

std::string FileManagerController::addressText(const std::string& host, uint16_t port)
{
    if (port == 80)
        return formatString("http://%@", host);
    return formatString("http://%@:%d", host, port);
}

void FileManagerController::loadView()
{
    auto view = std::make_shared<View>(Screen::applicationFrame());
    view->setBackgroundColor(QColor(0xdd, 0xe3, 0xea));
    view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // Frames derive from the view width: at 320 points the URL label is 300 wide at x 10 and the
    // progress bar 240 wide at x 40; flexible width keeps them fitting later.
    const double width = view->bounds().width();

    m_instrLable1 = makeLabel(QRectF(10, 20, width - 20, 20), 1);
    m_urlLabel = makeLabel(QRectF(10, 50, width - 20, 34), 1);
    m_urlLabel->setFont(Font::boldSystemFont(22));
    m_urlLabel->setAdjustsFontSizeToFitWidth(true);
    m_urlLabel->setMinimumFontSize(12);
    m_instrLable2 = makeLabel(QRectF(20, 96, width - 40, 80), 0);
    m_uploadProgress = std::make_shared<ProgressView>(QRectF(40, 200, width - 80, ProgressView::defaultHeight));
    m_uploadProgress->setAutoresizingMask(AutoresizingFlexibleWidth);
    m_fileNameLabel = makeLabel(QRectF(20, 220, width - 40, 60), 0);
    for (const auto& subview : std::vector<std::shared_ptr<View>> { m_instrLable1, m_urlLabel, m_instrLable2,
             m_uploadProgress, m_fileNameLabel })
        view->addSubview(subview);
    setView(view);
}

void FileManagerController::viewDidLoad()
{
    setTitle(localizedString("FileManagerTitle"));
    auto weakSelf = std::weak_ptr<FileManagerController>(std::static_pointer_cast<FileManagerController>(sharedController()));
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, [weakSelf](BarButtonItem&) {
        if (auto self = weakSelf.lock())
            self->btnDone_Pressed();
    }));
    // With Back hidden, Done (or an alert that pops) is the way out.
    navigationItem()->setHidesBackButton(true);

    m_instrLable1->setFont(Font::systemFont(kTextSize));
    m_instrLable1->setText({});
    m_instrLable2->setFont(Font::systemFont(kTextSize));
    m_instrLable2->setText(localizedString("BeSureMessage"));
    // A missing host name gives an empty host here; viewDidAppear treats that case as a failure.
    m_urlLabel->setText(addressText(m_httpServer->hostName().value_or(std::string()), m_httpServer->port()));
    m_uploadProgress->setHidden(true);
    m_fileNameLabel->setText({});
    m_fileNameLabel->setFont(Font::systemFont(kTextSize));
}

void FileManagerController::viewDidAppear(bool)
{
    // Only a running server that also has a host name counts as success.
    if (m_serverIsRunning && m_httpServer->hostName())
        return;
    // The screen says the transfer could not start: then nothing may be listening either.
    bool portInUse = !m_serverIsRunning && m_httpServer->startFailure() == HTTPServer::StartFailure::PortInUse;
    // Stops first, so the failure alert never coexists with a listening server.
    stopServer();
    std::string message = portInUse ? formatString(localizedString("PortInUseMsg"), int(m_httpServer->port()))
                                    : localizedString("ConnectionFailedMsg");
    auto self = std::static_pointer_cast<FileManagerController>(sharedController());
    // This controller is the delegate, so dismissing the alert pops the screen.
    auto alert = std::make_shared<AlertView>(std::string(), message, std::weak_ptr<AlertViewDelegate>(self), localizedString("OK"));
    alert->show();
}

void FileManagerController::viewDidDisappear(bool)
{
    stopServer();
    // Announces the end of the session, with this controller as the object, after the server has
    // stopped.
    NotificationCenter::defaultCenter().post("NotifyImportComplete", sharedController());
    Application::shared().setIdleTimerDisabled(false);
}

void FileManagerController::stopServer()
{
    // Repeated calls do nothing, so the destructor after viewDidDisappear is harmless.
    if (!m_serverIsRunning)
        return;
    m_httpServer->stop();
    m_serverIsRunning = false;
}

void FileManagerController::btnDone_Pressed()
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void FileManagerController::alertViewDidDismissWithButtonIndex(AlertView&, int)
{
    btnDone_Pressed();
}

void FileManagerController::showStatus(const std::string& first, const std::string& second)
{
    m_uploadProgress->setProgress(1.0);
    m_uploadProgress->setHidden(true);
    m_fileNameLabel->setText(formatString("%@ %@", first, second));
}

void FileManagerController::uploadingStarted(const std::string& fileName)
{
    auto& application = Application::shared();
    // Saves the idle-timer state before disabling it, and does so even for an empty name or
    // unloaded view; finish and failure restore this value.
    m_isIdleTimerDisabled = application.isIdleTimerDisabled();
    application.setIdleTimerDisabled(true);
    if (fileName.empty() || !isViewLoaded())
        return;
    m_fileNameLabel->setText(formatString("%@ %@", localizedString("Uploading"), fileName));
    m_uploadProgress->setHidden(false);
}

void FileManagerController::updateUploadingStatus(const std::string& progressText)
{
    // The text is parsed as a number: "0.25" fills a quarter, and unparsable text gives 0.
    if (isViewLoaded())
        m_uploadProgress->setProgress(std::strtod(progressText.c_str(), nullptr));
}

void FileManagerController::uploadingFinished(const std::string& fileName)
{
    Application::shared().setIdleTimerDisabled(m_isIdleTimerDisabled);
    if (fileName.empty() || !isViewLoaded())
        return;
    showStatus(fileName, localizedString("uploaded."));
}

void FileManagerController::uploadingFailed(const std::string& fileName)
{
    Application::shared().setIdleTimerDisabled(m_isIdleTimerDisabled);
    if (fileName.empty() || !isViewLoaded())
        return;
    showStatus(fileName, localizedString("upload failed."));
}

void FileManagerController::fileDeleted(const std::string& itemName)
{
    if (itemName.empty() || !isViewLoaded())
        return;
    showStatus(itemName, localizedString("deleted."));
}

void FileManagerController::connectionCanceled(const HTTPConnection& connection)
{
    auto params = connection.params();
    // Skips connections without form parameters or whose body was read completely; a body of 1000
    // bytes cut after 400 counts as cancelled.
    if (params.empty() || connection.bodyReadCount() >= connection.bodyLength())
        return;
    // The connection has already removed what it had stored of the upload.
    if (isViewLoaded()) {
        // Without a "newfile" parameter the status line shows no name.
        auto name = params.find("newfile");
        showStatus(name == params.end() ? std::string() : name->second, localizedString(": uploading canceled."));
    }
    // m_canceledAlert is weak, so once a shown alert is closed and released the next cancellation
    // shows a new one.
    if (auto shown = m_canceledAlert.lock(); shown && shown->isVisible())
        return;
    // No delegate here: dismissing this alert leaves the screen open.
    auto alert = std::make_shared<AlertView>(localizedString("Warning"), localizedString("File transfer canceled"),
        std::weak_ptr<AlertViewDelegate>(), localizedString("OK"));
    alert->show();
    m_canceledAlert = alert;
}

void FileManagerController::wrongSize()
{
    // Shown whether or not the view is loaded, and without touching the status line.
    auto alert = std::make_shared<AlertView>(localizedString("Error"),
        localizedString("File that you are trying to upload is larger than max. size. Maximal size for images is "
                        "2048x2048, for videos: 420x380."),
        std::weak_ptr<AlertViewDelegate>(), localizedString("OK"));
    alert->show();
}
