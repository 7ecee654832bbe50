#pragma once

// The screen that shows one vault folder. One instance per folder on the navigation stack:
// the first on the vault root once the vault is unlocked, then one more for every folder
// opened. It shows the folder's children in the content control of the folder's view mode
// (list, small or large thumbnails) and has three states: browsing, selecting and moving
// (which behaves as selecting and only records that the move sheet was opened).
//
// Every appearance reads the folder again: its view mode, its order and its children. The
// content controls report taps, holds, reorders and deletions here; this screen changes the
// folder and the vault through the store and saves the folder's preferences after each change.
//
// The screen's work, by topic: sorting and search; the manage and item menus and what their
// entries do; opening files (one branch per kind of file, each handing the file to its
// viewer); moving (a background loop that hands every step on the tree to the main thread),
// deleting, and the sliding sheets with the action that runs once a sheet has gone.

#include "Classes/CustomUI/CustomSearchBarDelegate.h"
#include "Classes/CustomUI/DMControlDelegate.h"
#include "Classes/CustomUI/DMListControlDataSource.h"
#include "Classes/CustomUI/DMThumbnailControlDataSource.h"
#include "Classes/CustomUI/SemiModalSheet.h"
#include "Classes/CustomUI/SortOrderViewControlDelegate.h"
#include "Classes/CustomUI/TreeListViewControlDelegate.h"
#include "Classes/CustomUI/ViewModeViewControlDelegate.h"
#include "Classes/Common/FileImporting/FileImportHelperDelegate.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/DirectoryManagerStateTable.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

class AudioPlayer;
class BaseDMControl;
class CameraCaptureHelper;
class CameraRollImportHelper;
class CustomSearchBar;
class FileImportHelper;
class SortOrderViewControl;
class TreeListViewControl;
class ViewModeViewControl;
class Directory;
class DMListControl;
class DMThumbnailControl;
class File;
class MediaLibraryImportHelper;
class View;

class DirectoryManagerController : public ViewController,
                                   public DMControlDelegate,
                                   public DMListControlDataSource,
                                   public DMThumbnailControlDataSource,
                                   public AlertViewDelegate,
                                   public ActionSheetDelegate,
                                   public CustomSearchBarDelegate,
                                   public SortOrderViewControlDelegate,
                                   public TreeListViewControlDelegate,
                                   public ViewModeViewControlDelegate,
                                   public MailComposeViewControllerDelegate,
                                   public FileImportHelperDelegate {
public:
    // Tags of the browser's alerts.
    static constexpr int kDeleteSelectionAlertTag = 0;
    static constexpr int kDeleteAllAlertTag = 1;
    static constexpr int kDeleteItemAlertTag = 2;
    static constexpr int kWelcomeAlertTag = 3;
    // The delete alerts' buttons: "No" cancels, "Yes" deletes.
    static constexpr int kYesButtonIndex = 1;
    // How long the tips take to slide in.
    static constexpr double kTipSlideDuration = 1.0;
    // The search bar slides in and out in this time.
    static constexpr double kSearchBarSlideDuration = 0.2;
    // What runs once a sliding sheet has gone.
    using AfterAction = void (DirectoryManagerController::*)();

    explicit DirectoryManagerController(std::shared_ptr<Directory> directory);
    ~DirectoryManagerController() override;

    const std::shared_ptr<Directory>& currentDirectory() const { return m_currentDirectory; }
    int currentState() const { return m_currentState; }
    const std::shared_ptr<BaseDMControl>& currentDMControl() const { return m_currentDMControl; }
    const std::shared_ptr<DMListControl>& listControl() const { return m_listControl; }
    const std::shared_ptr<DMThumbnailControl>& smallThumbsControl() const { return m_smallThumbsControl; }
    const std::shared_ptr<DMThumbnailControl>& largeThumbsControl() const { return m_largeThumbsControl; }
    const std::vector<std::shared_ptr<BaseEntity>>& filteredItems() const { return m_filteredItems; }
    const std::shared_ptr<View>& tipView() const { return m_tipView; }
    const std::shared_ptr<View>& bottomTipView() const { return m_bottomTipView; }
    const std::shared_ptr<CustomSearchBar>& searchBar() const { return m_searchBar; }
    // The sheets and importers, made on first use.
    const std::shared_ptr<SortOrderViewControl>& sortOrderViewControl();
    const std::shared_ptr<ViewModeViewControl>& viewModeViewControl();
    const std::shared_ptr<TreeListViewControl>& treeListViewControl();
    const std::shared_ptr<CameraRollImportHelper>& cameraRollImportHelper();
    const std::shared_ptr<CameraCaptureHelper>& cameraCaptureHelper();
    // The item whose item menu was opened last, while it exists.
    std::shared_ptr<BaseEntity> selectedItem() const { return m_selectedItem.lock(); }
    // The last delete-all or delete-one alert, while it is up.
    std::shared_ptr<AlertView> alertView() const { return m_alertView.lock(); }
    const std::shared_ptr<Directory>& targetDir() const { return m_targetDir; }
    // The clear view that blocks everything but an open sheet; null while none is open.
    const std::shared_ptr<View>& backgroundScreen() const { return m_semiModalSheet.backgroundScreen(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // The sheets and importers go with the view; they are made again on demand.
    void viewDidUnload() override;

    // Shows the content control of the folder's view mode, in the control mode of the state.
    void updateContent();
    // The bar buttons of the current state.
    void updateToolbar();
    // The shown items become the folder's children, in their order.
    void updateFilteredItems();
    // Sorts the folder's children by its sort-order code (manual order stays as it is), shows
    // them all and reloads the control.
    void sortItems();
    void saveDirectoryPrefereces();
    void reloadContent();

    // The finger and Done buttons: browsing starts selecting, anything else goes back to browsing.
    void editAction();
    void resetToDefaultMode();
    void openDirectory(const std::shared_ptr<Directory>& directory);
    // Opens a file by its kind in the viewer of that kind.
    void openFile(const std::shared_ptr<File>& file);
    // Playback. A video opens full screen: QuickTime and MPEG-4 movies in the platform's movie
    // player, every other format in PLNXMovieViewController. An audio file plays in this
    // screen's one audio player until it is stopped, another one is played or the screen goes.
    void playVideoFile(const std::shared_ptr<File>& file);
    void playAudioFile(const std::shared_ptr<File>& file);
    void stopAudioFile();
    std::shared_ptr<File> currentAudioFile() const { return m_currentAudioFile.lock(); }
    const std::unique_ptr<AudioPlayer>& audioPlayer() const { return m_audioPlayer; }
    // The music-library importer, made on first use.
    std::shared_ptr<MediaLibraryImportHelper> mediaLibraryImportHelper();

    // Mails the files (refused with an alert when they are too large together).
    void emailFiles(const std::vector<std::shared_ptr<File>>& files);

    // Sorting (after-actions of the sort sheet).
    void updateAfterSort();
    void setManualMode();

    // Search: the folder's whole subtree, by the start of each name, without regard to case.
    void filterItemsByName(const std::string& text);
    void showSearchBar();
    void hideSearchBar();
    void hideSearchBarAnimationFinished();

    // Moving the selection: the sheet's answer runs relocateContent once the sheet has gone,
    // which checks the placement and starts the background loop under the loading overlay.
    void relocateContent();
    // Shows the move's progress on the overlay (on the main thread, once per item).
    virtual void setProgress(float progress, const std::string& text);
    void finishMoving(int failedCount);
    // The view-mode sheet's after-action.
    void updateAfterViewModeChanged();

    // Sliding sheets. Opening one blocks the rest of the screen, turns the navigation bar off
    // and hides the toolbar; once it has slid away again the after-action runs.
    void presentSemiModalView(const std::shared_ptr<View>& sheet);
    void dismissSemiModalView(const std::shared_ptr<View>& sheet);
    void runAfterAction();

    void showTip();
    void hideTip();
    void showBottomTip();
    void hideBottomTip();

    // Bar buttons.
    void btnEdit_Pressed() { editAction(); }
    void btnSettings_Pressed();
    void btnManage_Pressed();
    void btnViewMode_Pressed();
    void btnSort_Pressed();
    void btnSearch_Pressed();
    void btnVault_Pressed();
    void btnEmail_Pressed();
    void btnMove_Pressed();
    void btnDelete_Pressed();
    void btnTip_Presssed() { hideTip(); }
    void bbtnTip_Presssed() { hideBottomTip(); }

    // Hand-overs from other screens.
    void importDidFinished() override;
    void didReceiveFileName(const std::string& fileName);

    // DMListControlDataSource
    int numberOfItems() override;
    std::shared_ptr<BaseEntity> itemForIndex(int index) override;
    // DMThumbnailControlDataSource
    int numberOfItemsInRowInDMThumbnailControl(DMThumbnailControl& control) override;
    int numberOfItemsInDMThumbnailControl(DMThumbnailControl& control) override;
    std::shared_ptr<BaseEntity> itemForIndex(int index, DMThumbnailControl& inDMThumbnailControl) override;
    // DMControlDelegate
    bool canSelectItem(const std::shared_ptr<BaseEntity>& item) override;
    void itemWasSelected(const std::shared_ptr<BaseEntity>& item) override;
    void moveItemAtIndex(int index, int toIndex) override;
    void deleteItemAtIndex(int index, bool needReload) override;
    void itemWasLongPressed(const std::shared_ptr<BaseEntity>& item) override;
    void controlDidFinishUpdate(BaseDMControl&) override { }
    // AlertViewDelegate
    void alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex) override;
    // ActionSheetDelegate: the chosen entry of the manage menu.
    void actionSheetDidDismissWithButtonIndex(ActionSheet& actionSheet, int buttonIndex) override;
    // CustomSearchBarDelegate
    void cancelButtonClicked() override;
    void searchButtonClickedWithText(const std::string& text) override;
    // SortOrderViewControlDelegate
    void sortOrderFinish(SortOrderViewControl& sheet, std::optional<int> didSelectSortOrder) override;
    // TreeListViewControlDelegate
    void treeList(TreeListViewControl& sheet, const std::shared_ptr<Directory>& didSelectDirectory) override;
    // ViewModeViewControlDelegate
    void viewModeFinish(ViewModeViewControl& sheet) override;
    // MailComposeViewControllerDelegate: the composer goes, whatever the result.
    void mailComposeControllerDidFinishWithResult(MailComposeViewController& controller, MailComposeResult result,
        const std::string& error) override;

private:
    bool isAtRoot() const;
    void setControlMode();
    std::shared_ptr<BarButtonItem> barButtonItem(BrowserBarItem item);
    std::shared_ptr<BarButtonItem> manageButtonItem();
    std::shared_ptr<View> makeTip(const QRectF& frame, const Image& picture, const std::string& textKey,
        void (DirectoryManagerController::*action)());
    // Runs a member function on this screen if it still exists; for button actions.
    std::function<void()> weakAction(void (DirectoryManagerController::*action)());
    BarButtonItem::Action barAction(void (DirectoryManagerController::*action)());
    // A one-button alert ("OK") without delegate.
    static void showMessage(const std::string& message, const std::string& title);
    // The select tools need a selection: without one they say so and do nothing.
    bool alertIfSelectionIsEmpty();
    // What the view-mode, sort and search buttons do first: tips away, back to browsing.
    void hideTipsAndBrowse();
    bool isSearchBarShown() const;
    // Opening an item, the settings or the manage menu leaves the search.
    void hideSearchBarIfShown();
    // What the menus' entries do.
    void performManageMenuEntry(const std::string& entry);
    void performItemMenuEntry(const std::string& entry, const std::shared_ptr<BaseEntity>& item);
    void startImporter(const std::shared_ptr<FileImportHelper>& importer);
    // The entry points of the viewers and importers that other screens provide.
    void openPhotoViewer(const std::shared_ptr<File>& picture);
    void openTextEditor(const std::shared_ptr<File>& textFile, bool isNew);
    void openDocumentViewer(const std::shared_ptr<File>& document);
    void startMediaLibraryImport();
    // A delete alert (No, Yes) with the browser as delegate.
    std::shared_ptr<AlertView> showDeleteAlert(int tag, const std::string& messageKey);
    // Deletes each deletable item; those that stay on disk (in whole or in part) are named in
    // one alert. True when every deletable item is gone.
    bool deleteItems(const std::vector<std::shared_ptr<BaseEntity>>& items);
    void deleteSelection();
    void deleteAll();
    void deleteSelectedItem();
    // The shown folder's children are shown again, reloaded and saved after a change.
    void refreshAfterChange();
    // The background half of a move: each item in turn, progress after each.
    static void movingItems(std::weak_ptr<DirectoryManagerController> browser, std::vector<std::shared_ptr<BaseEntity>> items,
        std::shared_ptr<Directory> target);
    std::vector<std::shared_ptr<BaseEntity>> selection() const;
    void pushScreen(const std::shared_ptr<ViewController>& screen);
    // Where the content control goes: the whole view, or below the search bar.
    QRectF contentFrame(bool belowSearchBar);

    int m_currentState { DirectoryManagerStateBrowse };
    std::shared_ptr<BaseDMControl> m_currentDMControl;
    std::shared_ptr<DMListControl> m_listControl;
    std::shared_ptr<DMThumbnailControl> m_smallThumbsControl;
    std::shared_ptr<DMThumbnailControl> m_largeThumbsControl;
    std::vector<std::shared_ptr<BaseEntity>> m_filteredItems;
    std::weak_ptr<BaseEntity> m_selectedItem;
    std::shared_ptr<Directory> m_currentDirectory;
    std::shared_ptr<View> m_tipView;
    std::shared_ptr<View> m_bottomTipView;
    std::string m_fileName;
    bool m_startTextEditor { false };
    std::shared_ptr<CustomSearchBar> m_searchBar;
    std::shared_ptr<SortOrderViewControl> m_sortOrderViewControl;
    std::shared_ptr<ViewModeViewControl> m_viewModeViewControl;
    std::shared_ptr<TreeListViewControl> m_treeListViewControl;
    std::shared_ptr<CameraRollImportHelper> m_cameraRollImportHelper;
    std::shared_ptr<CameraCaptureHelper> m_cameraCaptureHelper;
    SemiModalSheet m_semiModalSheet { SemiModalSheet::ToolbarAfterwards::Shown };
    AfterAction m_afterAction { nullptr };
    std::shared_ptr<Directory> m_targetDir;
    std::weak_ptr<AlertView> m_alertView;
    std::weak_ptr<File> m_currentAudioFile;
    std::unique_ptr<AudioPlayer> m_audioPlayer;
    // While a song plays: deleting it, or a folder that holds it, stops it first.
    NotificationObserver m_deletionObserver;
    // Redraws a file whose thumbnail arrives while this screen exists.
    NotificationObserver m_thumbnailObserver;
    std::shared_ptr<MediaLibraryImportHelper> m_mediaLibraryImportHelper;
};
