#include "Classes/QuelvarinAppDelegate.h"

#include "Classes/Common/Constants.h"
#include "Classes/Common/FileImporting/ITunesFileSharingImportHelper.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/OrphanedThumbnails.h"
#include "Classes/Common/OfficeLockFiles.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/DirectoryManagerController.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppsDataCache.h"
#include "Classes/TextEditor/NotesViewController.h"
#include "Classes/TouchSequence/EnterTouchSequenceHelper.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"

#include "platform/core/AtomicFileWriter.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/web/DocumentHelperLeftovers.h"

namespace {

// What the document viewer's office suite left behind: lock files beside documents in vault
// folders, the document helper's scratch folders and its profile's lock.
void removeDocumentLeftovers()
{
    OfficeLockFiles::removeLeftovers(FileManager::rootDirectoryPath());
    DocumentHelperLeftovers::remove();
}

// The application the hide-behind record hands over to: its "AppId" when the record is a
// full entry (more than one key) naming one. A missing, unreadable or empty record, or one
// whose "AppId" is no text, names none.
std::optional<std::string> hiddenBehindApplication()
{
    auto record = PropertyList::readSharedFile(cstrHideAsPath());
    auto entry = record ? record->asDictionary() : nullptr;
    if (!entry || entry->size() < 2)
        return std::nullopt;
    auto appId = entry->find("AppId");
    auto identifier = appId != entry->end() ? appId->second.asString() : nullptr;
    if (!identifier || identifier->empty())
        return std::nullopt;
    return *identifier;
}

}

std::shared_ptr<QuelvarinAppDelegate> QuelvarinAppDelegate::createWithMainInterface()
{
    auto delegate = std::make_shared<QuelvarinAppDelegate>();
    auto window = std::make_shared<Window>();
    // Black, as behind every screen of the phone: where a screen gives up the status bar's
    // place (the photo viewer hiding its chrome) the band stays dark instead of flashing white.
    window->setBackgroundColor(Qt::black);
    auto root = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    window->addSubview(root->view());
    delegate->setWindow(window);
    delegate->setRootNavigationController(root);
    return delegate;
}

std::shared_ptr<EnterTouchSequenceHelper> QuelvarinAppDelegate::enterTouchSequenceHelper()
{
    if (!m_enterTouchSequenceHelper) {
        m_enterTouchSequenceHelper = std::make_shared<EnterTouchSequenceHelper>();
        m_enterTouchSequenceHelper->setDelegate(weak_from_this());
    }
    return m_enterTouchSequenceHelper;
}

bool QuelvarinAppDelegate::applicationDidFinishLaunching(Application&)
{
    // Before anything reads or writes: what a killed write left (a half-written settings
    // archive in the clear, a partial import in a vault folder, an intermediate movie, a
    // picture half exported to the album) goes.
    for (const std::string& folder :
        { Paths::libraryDirectory(), Paths::documentsDirectory(), Paths::temporaryDirectory(), PhotoLibrary::rootDirectory() })
        AtomicFileWriter::removeLeftovers(folder);
    removeOrphanedThumbnails();
    removeDocumentLeftovers();
    if (m_rootNavigationController && m_rootNavigationController->isViewLoaded())
        m_rootNavigationController->view()->removeFromSuperview();
    if (!m_window)
        return true;
    m_window->makeKeyAndVisible();
    auto lock = enterTouchSequenceHelper();
    lock->setCurrentMode(EnterTouchSequenceModeLock);
    lock->showInView(m_window);
    return true;
}

void QuelvarinAppDelegate::removeOrphanedThumbnails()
{
    // A move, rename or delete killed between a file and its thumbnail leaves the thumbnail
    // behind, where it would stay for good.
    OrphanedThumbnails::removeFromVault(FileManager::rootDirectoryPath());
}

std::shared_ptr<ITunesFileSharingImportHelper> QuelvarinAppDelegate::iTunesFileSharingImportHelper()
{
    if (!m_iTunesFileSharingImportHelper) {
        m_iTunesFileSharingImportHelper = std::make_shared<ITunesFileSharingImportHelper>();
        m_iTunesFileSharingImportHelper->setDelegate(weak_from_this());
    }
    return m_iTunesFileSharingImportHelper;
}

std::shared_ptr<DirectoryManagerController> QuelvarinAppDelegate::directoryManagerController()
{
    if (!m_directoryManagerController)
        m_directoryManagerController = std::make_shared<DirectoryManagerController>(FileManager::getRootDirectory());
    return m_directoryManagerController;
}

std::shared_ptr<NotesViewController> QuelvarinAppDelegate::notesViewController()
{
    if (!m_notesViewController)
        m_notesViewController = std::make_shared<NotesViewController>();
    return m_notesViewController;
}

QuelvarinAppDelegate::HelperClient QuelvarinAppDelegate::helperClient() const
{
    if (m_helperClient)
        return *m_helperClient;
    return {
        [] { return AppsDataCache::sharedInstance().appList(); },
        [](const std::string& appId) { AppsDataCache::sharedInstance().openApp(appId); },
    };
}

void QuelvarinAppDelegate::showRootNavigationController(const std::shared_ptr<NavigationController>& navigation)
{
    m_rootNavigationController = navigation;
    if (m_window)
        m_window->addSubview(navigation->view());
}

void QuelvarinAppDelegate::touchSequenceWasSetted()
{
    auto protector = shared_from_this();
    enterTouchSequenceHelper()->hide();
    if (TouchSequenceHelper::getCurrentTouchSequence()) {
        iTunesFileSharingImportHelper()->start();
        return;
    }
    auto application = hiddenBehindApplication();
    if (m_window) {
        auto black = std::make_shared<View>(m_window->bounds());
        black->setBackgroundColor(Qt::black);
        m_window->addSubview(black);
    }
    // The helper is asked only when there is someone to hand over to: without a helper the
    // question waits out its whole time-out, which the decoy need not.
    if (application) {
        auto client = helperClient();
        auto list = client.appList ? client.appList() : std::nullopt;
        if (list && !list->empty()) {
            if (client.openApp)
                client.openApp(*application);
            return;
        }
    }
    auto notes = std::make_shared<NavigationController>(notesViewController());
    notes->navigationBar()->setBarStyle(BarStyle::Black);
    showRootNavigationController(notes);
}

void QuelvarinAppDelegate::importDidFinished()
{
    auto browser = std::make_shared<NavigationController>(directoryManagerController());
    browser->navigationBar()->setBarStyle(BarStyle::Black);
    browser->toolbar()->setBarStyle(BarStyle::Black);
    browser->setToolbarHidden(false);
    showRootNavigationController(browser);
}
