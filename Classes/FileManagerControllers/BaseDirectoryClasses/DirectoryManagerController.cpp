#include "Classes/FileManagerControllers/BaseDirectoryClasses/DirectoryManagerController.h"


#include "Classes/Common/Constants.h"
#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/Utils.h"
#include "Classes/CustomUI/DMListControl.h"
#include "Classes/CustomUI/DMThumbnailControl.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppsDataCache.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/ManageMenu.h"
#include "Classes/PhotoViewer/PhotoViewController.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Log.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>

namespace {

constexpr int kSmallThumbsTag = 0;
constexpr int kLargeThumbsTag = 1;
constexpr int kSmallThumbsInRow = 4;
constexpr int kLargeThumbsInRow = 3;

constexpr double kTipWidth = 150;
constexpr double kTipHeight = 42;
constexpr double kBottomTipWidth = 225;
constexpr double kManageButtonSide = 45;
constexpr double kTipFontSize = 12;

const char* const kMobileSubstrateErrorTitle = "Mobile Substrate Error";
const char* const kMobileSubstrateErrorMessage
    = "Quelvarin addon isn't working. Try to reinstall Quelvarin. Be sure the mobile substrate is installed.";

} // namespace

DirectoryManagerController::DirectoryManagerController(std::shared_ptr<Directory> directory)
    : m_currentDirectory(std::move(directory))
{
}

DirectoryManagerController::~DirectoryManagerController() = default;

std::function<void()> DirectoryManagerController::weakAction(void (DirectoryManagerController::*action)())
{
    std::weak_ptr<DirectoryManagerController> weakSelf = std::static_pointer_cast<DirectoryManagerController>(sharedController());
    return [weakSelf, action] {
        if (auto self = weakSelf.lock())
            ((*self).*action)();
    };
}

BarButtonItem::Action DirectoryManagerController::barAction(void (DirectoryManagerController::*action)())
{
    auto run = weakAction(action);
    return [run](BarButtonItem&) { run(); };
}

void DirectoryManagerController::viewDidLoad()
{
    ViewController::viewDidLoad();
    setTitle(Utils::localizeName(m_currentDirectory ? m_currentDirectory->name() : std::string()));

    m_currentState = DirectoryManagerStateBrowse;
    updateToolbar();
    m_filteredItems.clear();

    auto self = std::static_pointer_cast<DirectoryManagerController>(sharedController());
    const QRectF bounds = view()->bounds();
    m_listControl = DMListControl::create(bounds);
    m_listControl->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_listControl->setDelegate(self);
    m_listControl->setDataSource(self);

    m_smallThumbsControl = DMThumbnailControl::create(bounds);
    m_largeThumbsControl = DMThumbnailControl::create(bounds);
    for (const auto& grid : { m_smallThumbsControl, m_largeThumbsControl }) {
        grid->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        grid->setDelegate(self);
        grid->setDataSource(self);
    }
    m_smallThumbsControl->setTag(kSmallThumbsTag);
    m_largeThumbsControl->setTag(kLargeThumbsTag);

    m_tipView = makeTip(QRectF(bounds.width(), 0, kTipWidth, kTipHeight), Image::named("QV_popup_cut.png"), "TouchMSGText",
        &DirectoryManagerController::btnTip_Presssed);
    // The bottom tip starts without a size; its parts follow it once it is given one.
    m_bottomTipView = makeTip(QRectF(), Image::named("QV_popup_bottom.png").stretchableImage(30, 16), "BottomTip",
        &DirectoryManagerController::bbtnTip_Presssed);
}

std::shared_ptr<View> DirectoryManagerController::makeTip(const QRectF& frame, const Image& picture, const std::string& textKey,
    void (DirectoryManagerController::*action)())
{
    auto tip = std::make_shared<View>(frame);
    tip->setBackgroundColor(Qt::transparent);
    const QRectF tipBounds = tip->bounds();

    auto image = std::make_shared<ImageView>(tipBounds);
    image->setImage(picture);
    auto label = std::make_shared<Label>(tipBounds);
    label->setText(localizedString(textKey));
    label->setFont(Font::named(cstrDefaultRegularFont, kTipFontSize));
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(Qt::white);
    auto button = std::make_shared<Button>(tipBounds, ButtonType::Custom);
    button->setBackgroundColor(Qt::transparent);
    auto run = weakAction(action);
    button->addTarget(ControlEventTouchUpInside, [run](Control&) { run(); });

    for (const std::shared_ptr<View>& part : std::initializer_list<std::shared_ptr<View>> { image, label, button }) {
        part->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        tip->addSubview(part);
    }
    return tip;
}

void DirectoryManagerController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    updateContent();
    sortItems();
}

void DirectoryManagerController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (TouchSequenceHelper::isFirstStartMainMenu()) {
        // Cleared before the alert shows: a crash during it never shows it twice.
        TouchSequenceHelper::setIsFirstStartMainMenu(false);
        auto alert = std::make_shared<AlertView>(localizedString("WelcomTitle"), localizedString("FirstRunInstruction"),
            std::static_pointer_cast<DirectoryManagerController>(sharedController()), localizedString("WelcomButton"));
        alert->setTag(kWelcomeAlertTag);
        alert->show();
    }
    if (m_startTextEditor) {
        m_startTextEditor = false;
        if (FileManager::createEmptyFileWithType(FileTypeText, m_currentDirectory, m_fileName)) {
            updateFilteredItems();
            saveDirectoryPrefereces();
            reloadContent();
        }
    }
}

bool DirectoryManagerController::isAtRoot() const
{
    return m_currentDirectory && m_currentDirectory == FileManager::getRootDirectory();
}

void DirectoryManagerController::setControlMode()
{
    if (m_currentDMControl)
        m_currentDMControl->setMode(DirectoryManagerStateTable::isSelecting(m_currentState) ? DMControlModeEdit : DMControlModeBrowse);
}

void DirectoryManagerController::updateContent()
{
    if (m_currentDMControl)
        m_currentDMControl->removeFromSuperview();
    switch (DirectoryManagerStateTable::shownViewMode(m_currentDirectory ? m_currentDirectory->currentViewMode() : ViewModeList)) {
    case ViewModeLargeThumbs:
        m_currentDMControl = m_largeThumbsControl;
        break;
    case ViewModeSmallThumbs:
        m_currentDMControl = m_smallThumbsControl;
        break;
    default:
        m_currentDMControl = m_listControl;
        break;
    }
    // Under everything else: a tip sliding in stays visible when the screen shows again.
    view()->insertSubview(m_currentDMControl, 0);
    m_currentDMControl->setFrame(view()->bounds());
    setControlMode();
    m_currentDMControl->reloadData();
}

std::shared_ptr<BarButtonItem> DirectoryManagerController::manageButtonItem()
{
    auto container = std::make_shared<View>(QRectF(0, 0, kManageButtonSide, kManageButtonSide));
    auto button = std::make_shared<Button>(container->bounds(), ButtonType::Custom);
    button->setBackgroundImage(Image::named("QVicon_normal_Hi-res.png"), ControlStateNormal);
    button->setBackgroundImage(Image::named("QVicon_touch_Hi-res.png"), ControlStateHighlighted);
    auto run = weakAction(&DirectoryManagerController::btnManage_Pressed);
    button->addTarget(ControlEventTouchUpInside, [run](Control&) { run(); });
    container->addSubview(button);
    return std::make_shared<BarButtonItem>(container);
}

std::shared_ptr<BarButtonItem> DirectoryManagerController::barButtonItem(BrowserBarItem item)
{
    auto image = [this](const char* name, void (DirectoryManagerController::*action)()) {
        return std::make_shared<BarButtonItem>(Image::named(name), BarButtonItemStyle::Plain, barAction(action));
    };
    switch (item) {
    case BrowserBarItem::Settings:
        return std::make_shared<BarButtonItem>(localizedString("Settings"), BarButtonItemStyle::Bordered,
            barAction(&DirectoryManagerController::btnSettings_Pressed));
    case BrowserBarItem::Manage:
        return manageButtonItem();
    case BrowserBarItem::Done:
        return std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, barAction(&DirectoryManagerController::btnEdit_Pressed));
    case BrowserBarItem::ViewMode:
        return image("eye.png", &DirectoryManagerController::btnViewMode_Pressed);
    case BrowserBarItem::Sort:
        return image("folder.png", &DirectoryManagerController::btnSort_Pressed);
    case BrowserBarItem::Search:
        return image("magnify.png", &DirectoryManagerController::btnSearch_Pressed);
    case BrowserBarItem::Edit:
        return image("finger.png", &DirectoryManagerController::btnEdit_Pressed);
    case BrowserBarItem::Vault:
        return image("vault.png", &DirectoryManagerController::btnVault_Pressed);
    case BrowserBarItem::Email:
        return image("email.png", &DirectoryManagerController::btnEmail_Pressed);
    case BrowserBarItem::Move:
        return image("move.png", &DirectoryManagerController::btnMove_Pressed);
    case BrowserBarItem::Trash:
        return std::make_shared<BarButtonItem>(BarButtonSystemItem::Trash, barAction(&DirectoryManagerController::btnDelete_Pressed));
    }
    return nullptr;
}

void DirectoryManagerController::updateToolbar()
{
    const int viewMode = m_currentDirectory ? m_currentDirectory->currentViewMode() : ViewModeList;
    const BrowserBars bars = DirectoryManagerStateTable::barsFor(m_currentState, isAtRoot(), viewMode);
    auto item = navigationItem();
    item->setLeftBarButtonItem(bars.left ? barButtonItem(*bars.left) : nullptr);
    item->setRightBarButtonItem(barButtonItem(bars.right));

    std::vector<std::shared_ptr<BarButtonItem>> toolbar;
    for (BrowserBarItem tool : bars.toolbar) {
        if (!toolbar.empty())
            toolbar.push_back(std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace));
        toolbar.push_back(barButtonItem(tool));
    }
    setToolbarItems(toolbar, true);
}

void DirectoryManagerController::updateFilteredItems()
{
    m_filteredItems.clear();
    if (m_currentDirectory)
        m_filteredItems = m_currentDirectory->subelements();
}

void DirectoryManagerController::sortItems()
{
    updateFilteredItems();
    reloadContent();
}

void DirectoryManagerController::reloadContent()
{
    if (m_currentDMControl)
        m_currentDMControl->reloadData();
}

void DirectoryManagerController::saveDirectoryPrefereces()
{
    FileManager::saveDirectoryPreferecesForDirectory(m_currentDirectory);
}

void DirectoryManagerController::editAction()
{
    hideTip();
    hideBottomTip();
    m_currentState = DirectoryManagerStateTable::stateAfterEditAction(m_currentState);
    updateToolbar();
    setControlMode();
}

void DirectoryManagerController::resetToDefaultMode()
{
    m_currentState = DirectoryManagerStateBrowse;
    updateToolbar();
    setControlMode();
}

void DirectoryManagerController::openDirectory(const std::shared_ptr<Directory>& directory)
{
    if (auto navigation = navigationController())
        navigation->pushViewController(std::make_shared<DirectoryManagerController>(directory), true);
}

void DirectoryManagerController::openFile(const std::shared_ptr<File>& file)
{
    if (file && file->type() == FileTypePicture)
        openPicture(file);
}

void DirectoryManagerController::openPicture(const std::shared_ptr<File>& file)
{
    auto folder = file->parentDirectory();
    auto navigation = navigationController();
    if (!folder || !navigation)
        return;
    // Every picture of the folder, in its stored order, starting on the tapped one.
    std::vector<std::shared_ptr<File>> pictures;
    int tapped = 0;
    for (const auto& child : folder->subelements()) {
        auto picture = std::dynamic_pointer_cast<File>(child);
        if (!picture || picture->type() != FileTypePicture)
            continue;
        if (picture == file)
            tapped = int(pictures.size());
        pictures.push_back(picture);
    }
    auto viewer = std::make_shared<PhotoViewController>();
    viewer->setImageList(std::move(pictures));
    viewer->setInitialIndex(tapped);
    navigation->pushViewController(viewer, true);
}

void DirectoryManagerController::showTip()
{
    const QRectF frame = view()->frame();
    const double w = frame.width();
    m_tipView->removeFromSuperview();
    m_tipView->setFrame(QRectF(w, 0, kTipWidth, kTipHeight));
    m_tipView->setCenter(QPointF(w + 80, 27));
    view()->addSubview(m_tipView);
    auto tip = m_tipView;
    View::animateWithDuration(kTipSlideDuration, [tip, w] { tip->setCenter(QPointF(w - 80, 27)); });
}

void DirectoryManagerController::hideTip()
{
    if (m_tipView)
        m_tipView->removeFromSuperview();
    showBottomTip();
}

void DirectoryManagerController::showBottomTip()
{
    if (!m_bottomTipView)
        return;
    const QRectF frame = view()->frame();
    const double w = frame.width();
    const double h = frame.height();
    m_bottomTipView->removeFromSuperview();
    m_bottomTipView->setFrame(QRectF(w, h - kTipHeight, kBottomTipWidth, kTipHeight));
    view()->addSubview(m_bottomTipView);
    auto tip = m_bottomTipView;
    View::animateWithDuration(kTipSlideDuration, [tip, w, h] { tip->setFrame(QRectF(w - kBottomTipWidth, h - kTipHeight, kBottomTipWidth, kTipHeight)); });
}

void DirectoryManagerController::hideBottomTip()
{
    if (m_bottomTipView)
        m_bottomTipView->removeFromSuperview();
}

void DirectoryManagerController::btnSettings_Pressed()
{
    hideTip();
}

void DirectoryManagerController::btnManage_Pressed()
{
    hideTip();
    hideBottomTip();
    // The camera stand-in is absent unless a capture source is configured, and none is yet.
    const bool cameraAvailable = false;
    auto self = std::static_pointer_cast<DirectoryManagerController>(sharedController());
    auto sheet = ManageMenu::actionSheet(ManageMenu::entriesForDirectory(m_currentDirectory, cameraAvailable),
        std::weak_ptr<ActionSheetDelegate>(self));
    auto navigation = navigationController();
    if (navigation && navigation->toolbar())
        sheet->showFromToolbar(navigation->toolbar());
    else
        sheet->showInView(view());
}

void DirectoryManagerController::actionSheetDidDismissWithButtonIndex(ActionSheet& actionSheet, int buttonIndex)
{
    if (actionSheet.tag() != ManageMenu::kTag || buttonIndex == actionSheet.cancelButtonIndex())
        return;
    auto entry = ManageMenu::entryForTitle(actionSheet.buttonTitleAtIndex(buttonIndex));
    // The other entries start screens and importers that are not part of the browser yet.
    if (entry == "StartFileManager") {
        if (auto navigation = navigationController())
            ManageMenu::startFileManager(*navigation, m_currentDirectory);
    }
}

void DirectoryManagerController::hideTipsAndBrowse()
{
    hideTip();
    hideBottomTip();
    resetToDefaultMode();
}

void DirectoryManagerController::btnViewMode_Pressed()
{
    hideTipsAndBrowse();
}

void DirectoryManagerController::btnSort_Pressed()
{
    hideTipsAndBrowse();
}

void DirectoryManagerController::btnSearch_Pressed()
{
    hideTipsAndBrowse();
}

void DirectoryManagerController::btnVault_Pressed()
{
    hideTip();
    hideBottomTip();
    // The App Vault needs the home-screen helper; it answers with the installed applications.
    auto applications = AppsDataCache::sharedInstance().appList();
    if (!applications || applications->empty())
        showMessage(kMobileSubstrateErrorMessage, kMobileSubstrateErrorTitle);
}

void DirectoryManagerController::showMessage(const std::string& message, const std::string& title)
{
    auto alert = std::make_shared<AlertView>(title, message, std::weak_ptr<AlertViewDelegate>(), localizedString("OK"));
    alert->show();
}

bool DirectoryManagerController::alertIfSelectionIsEmpty()
{
    if (m_currentDMControl && !m_currentDMControl->selectedItems().empty())
        return false;
    showMessage(localizedString("NoSelectedFilesMsg"), {});
    return true;
}

void DirectoryManagerController::btnEmail_Pressed()
{
    alertIfSelectionIsEmpty();
}

void DirectoryManagerController::btnMove_Pressed()
{
    alertIfSelectionIsEmpty();
}

void DirectoryManagerController::btnDelete_Pressed()
{
    alertIfSelectionIsEmpty();
}

void DirectoryManagerController::importDidFinished()
{
    updateFilteredItems();
    saveDirectoryPrefereces();
    reloadContent();
}

void DirectoryManagerController::didReceiveFileName(const std::string& fileName)
{
    m_fileName = fileName;
    m_startTextEditor = true;
}

int DirectoryManagerController::numberOfItems()
{
    return int(m_filteredItems.size());
}

std::shared_ptr<BaseEntity> DirectoryManagerController::itemForIndex(int index)
{
    if (index < 0 || index >= int(m_filteredItems.size()))
        return nullptr;
    return m_filteredItems[index];
}

int DirectoryManagerController::numberOfItemsInRowInDMThumbnailControl(DMThumbnailControl& control)
{
    switch (control.tag()) {
    case kLargeThumbsTag:
        return kLargeThumbsInRow;
    case kSmallThumbsTag:
        return kSmallThumbsInRow;
    default:
        return 0;
    }
}

int DirectoryManagerController::numberOfItemsInDMThumbnailControl(DMThumbnailControl&)
{
    return numberOfItems();
}

std::shared_ptr<BaseEntity> DirectoryManagerController::itemForIndex(int index, DMThumbnailControl&)
{
    return itemForIndex(index);
}

bool DirectoryManagerController::canSelectItem(const std::shared_ptr<BaseEntity>& item)
{
    auto directory = std::dynamic_pointer_cast<Directory>(item);
    return !(directory && FileManager::isDirectoryStatic(directory));
}

void DirectoryManagerController::itemWasSelected(const std::shared_ptr<BaseEntity>& item)
{
    hideTip();
    if (auto file = std::dynamic_pointer_cast<File>(item))
        openFile(file);
    else if (auto directory = std::dynamic_pointer_cast<Directory>(item))
        openDirectory(directory);
}

void DirectoryManagerController::moveItemAtIndex(int index, int toIndex)
{
    auto first = itemForIndex(index);
    auto second = itemForIndex(toIndex);
    auto& children = m_currentDirectory->subelements();
    auto firstPosition = std::find(children.begin(), children.end(), first);
    auto secondPosition = std::find(children.begin(), children.end(), second);
    // Only two children of this folder trade places (a search result can show deeper items):
    // anything else leaves the folder as it is and shows it again.
    if (!first || !second || firstPosition == children.end() || secondPosition == children.end()) {
        sortItems();
        return;
    }
    std::iter_swap(firstPosition, secondPosition);
    m_currentDirectory->setSortOrder(SortOrderManual);
    sortItems();
    saveDirectoryPrefereces();
}

void DirectoryManagerController::deleteItemAtIndex(int index, bool needReload)
{
    auto item = itemForIndex(index);
    if (!item)
        return;
    // Only an item that really left the vault leaves the list.
    if (FileManager::deleteEntity(item))
        m_filteredItems.erase(m_filteredItems.begin() + index);
    else
        logFormat("Can't delete %@", item->name());
    if (needReload)
        reloadContent();
    saveDirectoryPrefereces();
}

void DirectoryManagerController::itemWasLongPressed(const std::shared_ptr<BaseEntity>& item)
{
    auto directory = std::dynamic_pointer_cast<Directory>(item);
    // Fixed folders have no item menu.
    if (directory && FileManager::isDirectoryStatic(directory))
        return;
    m_selectedItem = item;
}

void DirectoryManagerController::alertViewClickedButtonAtIndex(AlertView& alertView, int)
{
    if (alertView.tag() == kWelcomeAlertTag)
        showTip();
}
