#pragma once

// The vault application's delegate. At launch it shows the lock screen over the window and
// nothing else; the lock screen's one result comes back through touchSequenceWasSetted, which
// routes it once per process. Nothing locks the application again while the process lives.
//
// Routing: with a current touch sequence the file-sharing step runs ("Synchronizing") and its
// importDidFinished opens the vault browser on the root, which is when the vault tree is first
// built. A failed entry paints the window black; when the hide-behind record names an
// application ("AppId") and the home-screen helper lists applications, the helper brings that
// application to the front and the window stays black; otherwise the decoy notes show. The
// failed paths never touch the vault.
//
// The controllers are created on first use and kept until the process ends.

#include "Classes/Common/FileImporting/FileImportHelperDelegate.h"
#include "Classes/TouchSequence/EnterTouchSequenceHelperDelegate.h"

#include "platform/core/Value.h"
#include "platform/ui/Application.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class DirectoryManagerController;
class EnterTouchSequenceHelper;
class ITunesFileSharingImportHelper;
class NavigationController;
class NotesViewController;
class Window;

class QuelvarinAppDelegate : public ApplicationDelegate,
                             public EnterTouchSequenceHelperDelegate,
                             public FileImportHelperDelegate,
                             public std::enable_shared_from_this<QuelvarinAppDelegate> {
public:
    // The delegate with what the main interface supplies: a window and its first root
    // controller, whose view fills the window.
    static std::shared_ptr<QuelvarinAppDelegate> createWithMainInterface();

    std::shared_ptr<Window> window() const override { return m_window; }
    void setWindow(std::shared_ptr<Window> window) { m_window = std::move(window); }
    std::shared_ptr<EnterTouchSequenceHelper> enterTouchSequenceHelper();
    std::shared_ptr<ITunesFileSharingImportHelper> iTunesFileSharingImportHelper();
    std::shared_ptr<DirectoryManagerController> directoryManagerController();
    std::shared_ptr<NotesViewController> notesViewController();
    std::shared_ptr<NavigationController> rootNavigationController() const { return m_rootNavigationController; }
    void setRootNavigationController(std::shared_ptr<NavigationController> controller) { m_rootNavigationController = std::move(controller); }

    // Launch: the interface's first screen leaves the window, the window shows, and the lock
    // screen goes over it in lock mode. The settings archive is read by the lock screen's first
    // question to the settings store; the vault is not touched.
    bool applicationDidFinishLaunching(Application& application) override;
    void applicationDidBecomeActive(Application&) override { }
    void applicationDidReceiveMemoryWarning(Application&) override { }

    // The lock screen's result: the settings store's current touch sequence.
    void touchSequenceWasSetted() override;
    void touchSequenceWordDidChangedToWord(const std::string&) override { }
    // The file-sharing step is over: the vault browser opens on the root.
    void importDidFinished() override;

    // How routing reaches the home-screen helper: the shared helper client (AppsDataCache)
    // unless another is set.
    struct HelperClient {
        std::function<std::optional<Value::Array>()> appList;
        std::function<void(const std::string& appId)> openApp;
    };
    void setHelperClient(HelperClient client) { m_helperClient = std::move(client); }

private:
    static void removeOrphanedThumbnails();
    HelperClient helperClient() const;
    void showRootNavigationController(const std::shared_ptr<NavigationController>& navigation);

    std::shared_ptr<Window> m_window;
    std::shared_ptr<EnterTouchSequenceHelper> m_enterTouchSequenceHelper;
    std::shared_ptr<ITunesFileSharingImportHelper> m_iTunesFileSharingImportHelper;
    std::shared_ptr<DirectoryManagerController> m_directoryManagerController;
    std::shared_ptr<NavigationController> m_rootNavigationController;
    std::shared_ptr<NotesViewController> m_notesViewController;
    std::optional<HelperClient> m_helperClient;
};
