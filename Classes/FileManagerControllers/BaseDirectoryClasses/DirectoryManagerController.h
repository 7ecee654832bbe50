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

#include "Classes/CustomUI/DMControlDelegate.h"
#include "Classes/CustomUI/DMListControlDataSource.h"
#include "Classes/CustomUI/DMThumbnailControlDataSource.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/DirectoryManagerStateTable.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

class BaseDMControl;
class Directory;
class DMListControl;
class DMThumbnailControl;
class File;
class View;

class DirectoryManagerController : public ViewController,
                                   public DMControlDelegate,
                                   public DMListControlDataSource,
                                   public DMThumbnailControlDataSource,
                                   public AlertViewDelegate,
                                   public ActionSheetDelegate {
public:
    // Tags of the browser's alerts.
    static constexpr int kWelcomeAlertTag = 3;
    // How long the tips take to slide in.
    static constexpr double kTipSlideDuration = 1.0;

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

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // Shows the content control of the folder's view mode, in the control mode of the state.
    void updateContent();
    // The bar buttons of the current state.
    void updateToolbar();
    // The shown items become the folder's children, in their order.
    void updateFilteredItems();
    // Shows the children in the folder's order and reloads the control.
    void sortItems();
    void saveDirectoryPrefereces();
    void reloadContent();

    // The finger and Done buttons: browsing starts selecting, anything else goes back to browsing.
    void editAction();
    void resetToDefaultMode();
    void openDirectory(const std::shared_ptr<Directory>& directory);
    void openFile(const std::shared_ptr<File>& file);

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
    void importDidFinished();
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

private:
    // The photo viewer over every picture of the file's folder, on this one.
    void openPicture(const std::shared_ptr<File>& file);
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
};
