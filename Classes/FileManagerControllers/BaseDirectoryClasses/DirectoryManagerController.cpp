/*
 * Browses one folder: each instance shows one Directory in a list or in a small or large thumbnail
 * grid, chosen by the folder's view mode, and acts on the folder through bar buttons, action
 * sheets, alerts and semi-modal sheets. m_currentState says whether the user is browsing,
 * selecting or moving, and DirectoryManagerStateTable turns that state into bar items and control
 * mode. m_filteredItems is what the shown control lists: the folder's children or search hits.
 * Most changes end in updateFilteredItems, reloadContent and saveDirectoryPrefereces. A sheet
 * records a follow-up in m_afterAction that runs once the sheet is dismissed, and closures kept by
 * views hold the browser only weakly.
 */
#include "Classes/FileManagerControllers/BaseDirectoryClasses/DirectoryManagerController.h"


#include "Classes/Common/Constants.h"
#include "Classes/Settings/SettingsViewController.h"
#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/FileImporting/CameraCaptureHelper.h"
#include "Classes/Common/FileImporting/CameraRollImportHelper.h"
#include "Classes/Common/FileImporting/MediaLibraryImportHelper.h"
#include "Classes/Common/FileMailComposer.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/ThumbnailQueue.h"
#include "Classes/Common/Utils.h"
#include "Classes/CustomUI/CustomSearchBar.h"
#include "Classes/CustomUI/DMListControl.h"
#include "Classes/CustomUI/DMThumbnailControl.h"
#include "Classes/CustomUI/SortOrderViewControl.h"
#include "Classes/CustomUI/TreeListViewControl.h"
#include "Classes/CustomUI/ViewModeViewControl.h"
#include "Classes/DocumentViewer/DocumentViewerViewController.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/AddDirectoryViewController.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/AddTextFileViewController.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/EntityComparators.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/ItemMenu.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppsDataCache.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/HelperClient.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/VaultViewController.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/ManageMenu.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/SetNameViewController.h"
#include "Classes/PLNXMovieViewController.h"
#include "Classes/PhotoViewer/PhotoViewController.h"
#include "Classes/TextEditor/TextEditorViewController.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/StringFormat.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/ImagePickerController.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"

#include <QUrl>

#include <algorithm>

namespace {

// The tags tell the two grids apart in the data source callbacks, which the grids share.
constexpr int kSmallThumbsTag = 0;
constexpr int kLargeThumbsTag = 1;
// Four tiles per row in the small grid, three in the large one.
constexpr int kSmallThumbsInRow = 4;
constexpr int kLargeThumbsInRow = 3;

// Size of the top tip and of the bottom tip; the bottom tip is wider but has the same height.
constexpr double kTipWidth = 150;
constexpr double kTipHeight = 42;
constexpr double kBottomTipWidth = 225;
constexpr double kManageButtonSide = 45;
constexpr double kTipFontSize = 12;

} // namespace

DirectoryManagerController::DirectoryManagerController(std::shared_ptr<Directory> directory)
    : m_currentDirectory(std::move(directory))
{
}

DirectoryManagerController::~DirectoryManagerController()
{
    stopAudioFile();
}

// Wraps a member function in a closure that holds only a weak handle. A button kept by a view
// therefore never keeps the browser alive, and a tap that arrives after the browser is gone does
// nothing.
std::function<void()> DirectoryManagerController::weakAction(void (DirectoryManagerController::*action)())
{
    std::weak_ptr<DirectoryManagerController> weakSelf = std::static_pointer_cast<DirectoryManagerController>(sharedController());
    return [weakSelf, action] {
        if (auto self = weakSelf.lock())
            ((*self).*action)();
    };
}

// The same closure, adapted to the callback a bar button takes.
BarButtonItem::Action DirectoryManagerController::barAction(void (DirectoryManagerController::*action)())
{
    auto run = weakAction(action);
    return [run](BarButtonItem&) { run(); };
}

void DirectoryManagerController::viewDidLoad()
{
    ViewController::viewDidLoad();
    setTitle(Utils::localizeName(m_currentDirectory ? m_currentDirectory->name() : std::string()));

    // Every new browser starts in browse mode. The items stay empty here; viewWillAppear fills
    // them and picks the control.
    m_currentState = DirectoryManagerStateBrowse;
    updateToolbar();
    m_filteredItems.clear();

    auto self = std::static_pointer_cast<DirectoryManagerController>(sharedController());
    const QRectF bounds = view()->bounds();
    // Made now, shown by the search button.
    m_searchBar = CustomSearchBar::create(bounds);
    m_searchBar->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_searchBar->setDelegate(std::static_pointer_cast<CustomSearchBarDelegate>(self));
    // The list and both grids are built up front; updateContent only swaps which one is in the
    // view.
    m_listControl = DMListControl::create(bounds);
    m_listControl->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_listControl->setDelegate(self);
    m_listControl->setDataSource(self);

    m_smallThumbsControl = DMThumbnailControl::create(bounds);
    m_largeThumbsControl = DMThumbnailControl::create(bounds);
    // Both grids share one delegate and data source; only the tag set below tells
    // numberOfItemsInRowInDMThumbnailControl which one is asking.
    for (const auto& grid : { m_smallThumbsControl, m_largeThumbsControl }) {
        grid->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        grid->setDelegate(self);
        grid->setDataSource(self);
    }
    m_smallThumbsControl->setTag(kSmallThumbsTag);
    m_largeThumbsControl->setTag(kLargeThumbsTag);

    // Thumbnails of the vault's pictures and videos are made in the background, after the
    // folder may already be on screen: each one that lands redraws the cells that show it.
    std::weak_ptr<DirectoryManagerController> weakSelf = self;
    m_thumbnailObserver = NotificationCenter::defaultCenter().addObserver(ThumbnailQueue::thumbnailDidArriveNotificationName,
        [weakSelf](const Notification& notification) {
            auto self = weakSelf.lock();
            // Only the control on screen reloads the item; the notification's object is the file
            // whose thumbnail arrived.
            if (self && self->m_currentDMControl)
                self->m_currentDMControl->reloadItem(std::static_pointer_cast<File>(notification.object));
        });

    // The top tip starts just past the right edge (x equals the view width), so showTip can slide
    // it in.
    m_tipView = makeTip(QRectF(bounds.width(), 0, kTipWidth, kTipHeight), Image::named("QV_popup_cut.png"), "TouchMSGText",
        &DirectoryManagerController::btnTip_Presssed);
    // The bottom tip starts without a size; its parts follow it once it is given one.
    m_bottomTipView = makeTip(QRectF(), Image::named("QV_popup_bottom.png").stretchableImage(30, 16), "BottomTip",
        &DirectoryManagerController::bbtnTip_Presssed);
}

// Stacks an image, a centred white label and a clear button, each filling the whole tip. The
// button goes last, so it lies on top and catches the taps. All three resize with the tip, which
// is how the bottom tip's parts follow the frame showBottomTip gives it.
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
    // The tip's button holds the browser only weakly.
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
    // Rebuilt and re-sorted on each appearance, so changes made while another screen was on top
    // show up when this one returns.
    updateContent();
    sortItems();
}

void DirectoryManagerController::viewDidUnload()
{
    ViewController::viewDidUnload();
    // These sheets and helpers are made lazily by their getters, which build them again on next
    // use.
    m_sortOrderViewControl.reset();
    m_viewModeViewControl.reset();
    m_treeListViewControl.reset();
    m_cameraRollImportHelper.reset();
    m_cameraCaptureHelper.reset();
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
    // Set by didReceiveFileName while the name screen was on top. Here the empty file is made,
    // listed, saved and opened as new. If the file cannot be made, an alert is raised and nothing
    // opens.
    if (m_startTextEditor) {
        m_startTextEditor = false;
        auto file = FileManager::createEmptyFileWithType(FileTypeText, m_currentDirectory, m_fileName);
        if (!file) {
            showAlertMessage(localizedString("CouldNotCreateFileMsg"), localizedString("Error"));
            return;
        }
        updateFilteredItems();
        saveDirectoryPrefereces();
        reloadContent();
        openTextEditor(file, true);
    }
}

bool DirectoryManagerController::isAtRoot() const
{
    // A null folder is never the root.
    return m_currentDirectory && m_currentDirectory == FileManager::getRootDirectory();
}

void DirectoryManagerController::setControlMode()
{
    // Selecting states put the control into edit mode; every other state puts it into browse mode.
    if (m_currentDMControl)
        m_currentDMControl->setMode(DirectoryManagerStateTable::isSelecting(m_currentState) ? DMControlModeEdit : DMControlModeBrowse);
}

void DirectoryManagerController::updateContent()
{
    // The previous control leaves the view before the new one goes in, so only one is ever shown.
    if (m_currentDMControl)
        m_currentDMControl->removeFromSuperview();
    // A null folder falls back to the list; any mode other than the two thumbnail modes also shows
    // the list.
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
    // If the search bar is up, the control starts below it.
    m_currentDMControl->setFrame(contentFrame(isSearchBarShown()));
    setControlMode();
    m_currentDMControl->reloadData();
}

std::shared_ptr<BarButtonItem> DirectoryManagerController::manageButtonItem()
{
    // A 45-point custom button with normal and highlighted images, wrapped in a plain view so it
    // can serve as a bar item.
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
    // Captures this only for the calls made inside this method.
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
    // Reached only for a value outside the enumeration; the bar then gets a null item.
    return nullptr;
}

void DirectoryManagerController::updateToolbar()
{
    const int viewMode = m_currentDirectory ? m_currentDirectory->currentViewMode() : ViewModeList;
    // The state table picks the items from the state, whether this folder is the root, and the
    // view mode.
    const BrowserBars bars = DirectoryManagerStateTable::barsFor(m_currentState, isAtRoot(), viewMode);
    auto item = navigationItem();
    item->setLeftBarButtonItem(bars.left ? barButtonItem(*bars.left) : nullptr);
    item->setRightBarButtonItem(barButtonItem(bars.right));

    std::vector<std::shared_ptr<BarButtonItem>> toolbar;
    // Flexible spaces go only between tools: Email, Move and Trash become Email, space, Move,
    // space, Trash.
    for (BrowserBarItem tool : bars.toolbar) {
        if (!toolbar.empty())
            toolbar.push_back(std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace));
        toolbar.push_back(barButtonItem(tool));
    }
    setToolbarItems(toolbar, true);
}

void DirectoryManagerController::updateFilteredItems()
{
    // Resets the shown items to the folder's own children, which drops any search hits.
    m_filteredItems.clear();
    if (m_currentDirectory)
        m_filteredItems = m_currentDirectory->subelements();
}

void DirectoryManagerController::sortItems()
{
    // Sorts the folder's own list in place, so its stored order changes too; the shown copy is
    // then taken from it.
    if (m_currentDirectory)
        sortEntities(m_currentDirectory->subelements(), m_currentDirectory->sortOrder());
    updateFilteredItems();
    reloadContent();
}

void DirectoryManagerController::updateAfterSort()
{
    logLine("updateAfterSort");
    sortItems();
    saveDirectoryPrefereces();
}

void DirectoryManagerController::setManualMode()
{
    logLine("setManualMode");
    // Manual order is arranged in the list, so the view mode is forced to list before selection
    // starts.
    m_currentDirectory->setCurrentViewMode(ViewModeList);
    updateContent();
    // From browsing this starts selecting, where the list offers its rows for reordering.
    editAction();
    saveDirectoryPrefereces();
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
    // Leaving or entering selection first clears the tips and stops any audio; the state table
    // gives the next state.
    hideTip();
    // Must come after hideTip, which itself slides the bottom tip in.
    hideBottomTip();
    stopAudioFile();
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
    // Each folder gets its own browser, pushed on top of this one.
    if (auto navigation = navigationController())
        navigation->pushViewController(std::make_shared<DirectoryManagerController>(directory), true);
}

void DirectoryManagerController::pushScreen(const std::shared_ptr<ViewController>& screen)
{
    if (auto navigation = navigationController())
        navigation->pushViewController(screen, true);
}

// MARK: Opening files

void DirectoryManagerController::openFile(const std::shared_ptr<File>& file)
{
    // Dispatches on the file's type; a null file opens nothing.
    if (!file)
        return;
    switch (file->type()) {
    case FileTypePicture:
        openPhotoViewer(file);
        break;
    case FileTypeVideo:
        playVideoFile(file);
        break;
    case FileTypeAudio:
        // Tapping the audio file that is playing stops it; any other audio file replaces it.
        if (file == currentAudioFile())
            stopAudioFile();
        else
            playAudioFile(file);
        break;
    case FileTypeText:
        openTextEditor(file, false);
        break;
    case FileTypeWord:
    case FileTypeExcel:
    case FileTypePowerPoint:
    case FileTypePDF:
        openDocumentViewer(file);
        break;
    default:
        // Preference, duration and unknown files open in nothing.
        break;
    }
}

namespace {

std::string fileURLForPath(const std::string& path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString();
}

bool opensInPlatformMoviePlayer(const std::string& name)
{
    // The extension is lowercased, so "CLIP.MOV" also opens in the platform player; every other
    // extension goes to PLNXMovieViewController.
    auto extension = QString::fromStdString(FileSystem::pathExtension(name)).toLower();
    return extension == "mov" || extension == "mp4" || extension == "m4v";
}

}

void DirectoryManagerController::playVideoFile(const std::shared_ptr<File>& file)
{
    if (!file)
        return;
    const std::string url = fileURLForPath(file->path());
    if (opensInPlatformMoviePlayer(file->name())) {
        auto player = std::make_shared<MoviePlayerViewController>(url);
        player->setScalingMode(MovieScalingMode::AspectFit);
        player->setMovieSourceType(MovieSourceType::File);
        presentModalViewController(player, true);
        return;
    }
    auto player = std::make_shared<PLNXMovieViewController>();
    player->setUrl(url);
    presentModalViewController(player, true);
}

void DirectoryManagerController::playAudioFile(const std::shared_ptr<File>& file)
{
    // Anything that is not audio is ignored.
    if (!file || file->type() != FileTypeAudio)
        return;
    m_currentAudioFile = file;
    const std::string url = fileURLForPath(file->path());
    // One player is kept and reused: it is paused, then pointed at the new URL.
    if (m_audioPlayer) {
        m_audioPlayer->pause();
        m_audioPlayer->replaceCurrentItemWithURL(url);
    } else {
        m_audioPlayer = std::make_unique<AudioPlayer>(url);
    }
    m_audioPlayer->play();
    // The deletion observer is registered once, on the first play, and kept from then on.
    if (!m_deletionObserver.isActive()) {
        std::weak_ptr<DirectoryManagerController> weakSelf = std::static_pointer_cast<DirectoryManagerController>(sharedController());
        m_deletionObserver = NotificationCenter::defaultCenter().addObserver(FileManager::entityWillBeDeletedNotification,
            [weakSelf](const Notification& notification) {
                auto self = weakSelf.lock();
                auto playing = self ? self->currentAudioFile() : nullptr;
                // The deleted entity's path comes from the notification's "path" entry; without
                // that entry, or with nothing playing, the notification is ignored.
                const std::string* path = notification.userInfo.find("path") ? notification.userInfo.find("path")->asString() : nullptr;
                if (!playing || !path || !self->m_audioPlayer)
                    return;
                const std::string& playingPath = playing->path();
                // Matches the file itself, or any file under a deleted folder. Appending "/" stops
                // "/v/ab/x" from matching a deleted "/v/a".
                if (playingPath == *path || playingPath.starts_with(*path + "/")) {
                    // The engine reads the file while it plays; it lets go before the file goes.
                    self->m_audioPlayer->stop();
                    self->m_currentAudioFile.reset();
                }
            });
    }
}

void DirectoryManagerController::openPhotoViewer(const std::shared_ptr<File>& file)
{
    // A file with no parent folder opens nothing.
    auto folder = file->parentDirectory();
    if (!folder)
        return;
    // Every picture of the folder, in its stored order, starting on the tapped one.
    std::vector<std::shared_ptr<File>> pictures;
    int tapped = 0;
    for (const auto& child : folder->subelements()) {
        auto picture = std::dynamic_pointer_cast<File>(child);
        if (!picture || picture->type() != FileTypePicture)
            continue;
        // If the tapped file is not found among the pictures, the viewer starts on the first one.
        if (picture == file)
            tapped = int(pictures.size());
        pictures.push_back(picture);
    }
    auto viewer = std::make_shared<PhotoViewController>();
    viewer->setImageList(std::move(pictures));
    viewer->setInitialIndex(tapped);
    pushScreen(viewer);
}

void DirectoryManagerController::stopAudioFile()
{
    // Only paused, so the player can be reused. Clearing the current file lets a later tap on the
    // same file play it again.
    if (m_audioPlayer)
        m_audioPlayer->pause();
    m_currentAudioFile.reset();
}

std::shared_ptr<MediaLibraryImportHelper> DirectoryManagerController::mediaLibraryImportHelper()
{
    // Made on first use; the helper reports to this browser and presents from it.
    if (!m_mediaLibraryImportHelper) {
        auto self = std::static_pointer_cast<DirectoryManagerController>(sharedController());
        m_mediaLibraryImportHelper = std::make_shared<MediaLibraryImportHelper>();
        m_mediaLibraryImportHelper->setDelegate(std::weak_ptr<FileImportHelperDelegate>(self));
        m_mediaLibraryImportHelper->setBaseController(std::weak_ptr<ViewController>(self));
    }
    return m_mediaLibraryImportHelper;
}

void DirectoryManagerController::openTextEditor(const std::shared_ptr<File>& file, bool isNew)
{
    // A new file's editor asks on Cancel whether to keep it, and deletes it on No.
    auto editor = std::make_shared<TextEditorViewController>(file);
    // isNew is true only when viewDidAppear has just created the file.
    editor->setIsNew(isNew);
    pushScreen(editor);
}

void DirectoryManagerController::openDocumentViewer(const std::shared_ptr<File>& file)
{
    pushScreen(std::make_shared<DocumentViewerViewController>(file));
}

void DirectoryManagerController::showTip()
{
    const QRectF frame = view()->frame();
    const double w = frame.width();
    m_tipView->removeFromSuperview();
    // The tip is put past the right edge and centred at x = w + 80, then slides to w − 80 at y 27.
    // With w = 320, the 150-wide tip slides from centre 400 to centre 240, ending between x 165
    // and 315.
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
    // Each call also slides the bottom tip in; callers that want both gone call hideBottomTip
    // after this.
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
    // The bottom tip starts past the right edge along the view's bottom, then slides left by its
    // width. With w = 320 and h = 416, x goes from 320 to 95 at y 374.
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
    hideSearchBarIfShown();
    pushScreen(std::make_shared<SettingsViewController>());
}

void DirectoryManagerController::btnManage_Pressed()
{
    hideTip();
    // Needed after hideTip, which has just shown the bottom tip.
    hideBottomTip();
    hideSearchBarIfShown();
    auto self = std::static_pointer_cast<DirectoryManagerController>(sharedController());
    // The menu's entries depend on this folder and on what the rear camera can do; its answer
    // comes back in actionSheetDidDismissWithButtonIndex.
    auto sheet = ManageMenu::actionSheet(ManageMenu::entriesForDirectory(m_currentDirectory, ManageMenu::rearCameraAbilities()),
        std::weak_ptr<ActionSheetDelegate>(self));
    auto navigation = navigationController();
    // Shown from the toolbar when there is one, otherwise inside the view.
    if (navigation && navigation->toolbar())
        sheet->showFromToolbar(navigation->toolbar());
    else
        sheet->showInView(view());
}

// MARK: Menus

void DirectoryManagerController::actionSheetDidDismissWithButtonIndex(ActionSheet& actionSheet, int buttonIndex)
{
    // A negative index or Cancel does nothing. Entries are found by their button title, and the
    // sheet's tag says which menu asked.
    if (buttonIndex < 0 || buttonIndex == actionSheet.cancelButtonIndex())
        return;
    const std::string title = actionSheet.buttonTitleAtIndex(buttonIndex);
    if (actionSheet.tag() == ManageMenu::kTag) {
        if (auto entry = ManageMenu::entryForTitle(title))
            performManageMenuEntry(*entry);
    } else if (actionSheet.tag() == ItemMenu::kTag) {
        auto item = selectedItem();
        auto entry = ItemMenu::entryForTitle(title);
        if (item && entry)
            performItemMenuEntry(*entry, item);
    }
}

void DirectoryManagerController::performManageMenuEntry(const std::string& entry)
{
    auto self = std::static_pointer_cast<DirectoryManagerController>(sharedController());
    // Unknown entries fall through and do nothing.
    if (entry == "DeleteAll") {
        // Nothing is deleted here; the Yes answer arrives in alertViewClickedButtonAtIndex under
        // this tag.
        m_alertView = showDeleteAlert(kDeleteAllAlertTag, "DeleteAlertMsg");
    } else if (entry == "CreateFolder") {
        pushScreen(std::make_shared<AddDirectoryViewController>(m_currentDirectory));
    } else if (entry == "StartFileManager") {
        if (auto navigation = navigationController())
            ManageMenu::startFileManager(*navigation, m_currentDirectory);
    } else if (entry == "CreateTextFile") {
        // The constructor stores the browser weakly, and the name comes back through
        // didReceiveFileName.
        pushScreen(std::make_shared<AddTextFileViewController>(m_currentDirectory, self));
    } else if (entry == "TakePhoto" || entry == "TakeVideo") {
        // One capture helper serves both photos and videos, so the file type is set before every
        // start.
        cameraCaptureHelper()->setFileType(entry == "TakePhoto" ? FileTypePicture : FileTypeVideo);
        startImporter(cameraCaptureHelper());
    } else if (entry == "AddFromCameraRoll") {
        startImporter(cameraRollImportHelper());
    } else if (entry == "AddFromMediaLibrary") {
        startMediaLibraryImport();
    }
}

void DirectoryManagerController::startMediaLibraryImport()
{
    startImporter(mediaLibraryImportHelper());
}

void DirectoryManagerController::startImporter(const std::shared_ptr<FileImportHelper>& importer)
{
    // Imports always land in the folder this browser shows.
    importer->setDestinationDirectory(m_currentDirectory);
    importer->start();
}

const std::shared_ptr<CameraRollImportHelper>& DirectoryManagerController::cameraRollImportHelper()
{
    if (!m_cameraRollImportHelper) {
        m_cameraRollImportHelper = std::make_shared<CameraRollImportHelper>();
        m_cameraRollImportHelper->setDelegate(std::static_pointer_cast<DirectoryManagerController>(sharedController()));
        m_cameraRollImportHelper->setBaseController(sharedController());
    }
    return m_cameraRollImportHelper;
}

const std::shared_ptr<CameraCaptureHelper>& DirectoryManagerController::cameraCaptureHelper()
{
    if (!m_cameraCaptureHelper) {
        m_cameraCaptureHelper = std::make_shared<CameraCaptureHelper>();
        m_cameraCaptureHelper->setDelegate(std::static_pointer_cast<DirectoryManagerController>(sharedController()));
        m_cameraCaptureHelper->setBaseController(sharedController());
    }
    return m_cameraCaptureHelper;
}

void DirectoryManagerController::performItemMenuEntry(const std::string& entry, const std::shared_ptr<BaseEntity>& item)
{
    // Exactly one of the two casts holds a value, depending on the item's kind.
    auto file = std::dynamic_pointer_cast<File>(item);
    auto folder = std::dynamic_pointer_cast<Directory>(item);
    if (entry == "ExportToCameraRoll") {
        Utils::exportFileToPhotoLibrary(file);
    } else if (entry == "CopyToClipboard") {
        Utils::copyToClipboard(file);
    } else if (entry == "EmailImage" || entry == "EmailVideo" || entry == "EmailFile") {
        // Each of the three email titles sends the single file; for a folder nothing happens.
        if (file)
            emailFiles({ file });
    } else if (entry == "Rename" || entry == "RenameFolder" || entry == "RenameFile") {
        pushScreen(std::make_shared<SetNameViewController>(item));
    } else if (entry == "SetThumbnail") {
        // The file's thumbnail becomes the shown folder's cover, seen from its parent.
        if (file && FileManager::createThumbnailsForDirectory(m_currentDirectory, file))
            m_currentDirectory->updateImage();
    } else if (entry == "RemoveThumbnail") {
        // Only a folder's cover can be removed; the reload redraws it.
        if (folder) {
            FileManager::deleteThumbnailsForDirectory(folder);
            folder->updateImage();
            reloadContent();
        }
    } else if (entry == "Delete" || entry == "DeleteFolder" || entry == "DeleteFile") {
        // Deletion waits for Yes, answered through deleteSelectedItem.
        m_alertView = showDeleteAlert(kDeleteItemAlertTag, "DeleteSelectedItemAlertMsg");
    }
}

void DirectoryManagerController::hideTipsAndBrowse()
{
    // Sheets start from plain browsing: both tips go, and selection mode ends.
    hideTip();
    // Must come after hideTip, which has just shown the bottom tip.
    hideBottomTip();
    resetToDefaultMode();
}

void DirectoryManagerController::btnViewMode_Pressed()
{
    hideTipsAndBrowse();
    auto sheet = viewModeViewControl();
    // The sheet edits this folder's view mode itself; the browser applies the change after
    // dismissal.
    sheet->setCurrentDir(m_currentDirectory);
    presentSemiModalView(sheet->view());
}

const std::shared_ptr<ViewModeViewControl>& DirectoryManagerController::viewModeViewControl()
{
    if (!m_viewModeViewControl) {
        m_viewModeViewControl = std::make_shared<ViewModeViewControl>();
        m_viewModeViewControl->setDelegate(std::static_pointer_cast<DirectoryManagerController>(sharedController()));
    }
    return m_viewModeViewControl;
}

void DirectoryManagerController::viewModeFinish(ViewModeViewControl& sheet)
{
    // The follow-up is set whatever was chosen, so the content and preferences are refreshed on
    // every close.
    m_afterAction = &DirectoryManagerController::updateAfterViewModeChanged;
    dismissSemiModalView(sheet.view());
}

void DirectoryManagerController::updateAfterViewModeChanged()
{
    logLine("updateAfterViewModeChanged");
    updateContent();
    saveDirectoryPrefereces();
}

void DirectoryManagerController::btnSort_Pressed()
{
    hideTipsAndBrowse();
    auto sheet = sortOrderViewControl();
    sheet->setCurrentDirOrder(m_currentDirectory->sortOrder());
    presentSemiModalView(sheet->view());
}

const std::shared_ptr<SortOrderViewControl>& DirectoryManagerController::sortOrderViewControl()
{
    if (!m_sortOrderViewControl) {
        m_sortOrderViewControl = std::make_shared<SortOrderViewControl>();
        m_sortOrderViewControl->setDelegate(std::static_pointer_cast<DirectoryManagerController>(sharedController()));
    }
    return m_sortOrderViewControl;
}

void DirectoryManagerController::sortOrderFinish(SortOrderViewControl& sheet, std::optional<int> didSelectSortOrder)
{
    // With order Name and Manual picked: the folder becomes Manual and setManualMode runs after
    // the sheet goes. Picking the current order, or cancelling with no value, leaves no follow-up.
    m_afterAction = didSelectSortOrder == SortOrderManual ? &DirectoryManagerController::setManualMode
                                                           : &DirectoryManagerController::updateAfterSort;
    if (!didSelectSortOrder || *didSelectSortOrder == m_currentDirectory->sortOrder())
        m_afterAction = nullptr;
    else
        m_currentDirectory->setSortOrder(*didSelectSortOrder);
    dismissSemiModalView(sheet.view());
}

void DirectoryManagerController::btnSearch_Pressed()
{
    hideTipsAndBrowse();
    showSearchBar();
}

bool DirectoryManagerController::isSearchBarShown() const
{
    // True only while the bar is attached to this view; before the view loads, it is false.
    return m_searchBar && m_searchBar->superviewPointer() == viewIfLoaded().get();
}

QRectF DirectoryManagerController::contentFrame(bool belowSearchBar)
{
    const QRectF bounds = view()->bounds();
    if (!belowSearchBar)
        return bounds;
    // With 320 by 416 bounds and a bar height H, the content frame is (0, H, 320, 416 − H).
    return QRectF(0, CustomSearchBar::kBarHeight, bounds.width(), bounds.height() - CustomSearchBar::kBarHeight);
}

void DirectoryManagerController::filterItemsByName(const std::string& text)
{
    m_filteredItems.clear();
    // Case-insensitive prefix match over the whole subtree: "ph" finds "Photos" as well as
    // "photo1.jpg" several folders down.
    const QString prefix = QString::fromStdString(text).toLower();
    // An empty text would match every name: it finds nothing instead.
    if (prefix.isEmpty())
        return;
    for (const auto& entity : FileManager::walkOfTreeWithCollectingEntities(m_currentDirectory)) {
        if (QString::fromStdString(entity->name()).toLower().startsWith(prefix))
            m_filteredItems.push_back(entity);
    }
}

void DirectoryManagerController::searchButtonClickedWithText(const std::string& text)
{
    filterItemsByName(text);
    reloadContent();
}

void DirectoryManagerController::cancelButtonClicked()
{
    hideSearchBar();
}

void DirectoryManagerController::showSearchBar()
{
    const QRectF bounds = view()->bounds();
    // The bar starts transparent, one bar height above, and the keyboard is raised before the
    // slide. The control moves down in the same animation.
    m_searchBar->setAlpha(0);
    if (!isSearchBarShown())
        view()->addSubview(m_searchBar);
    m_searchBar->searchBar()->becomeFirstResponder();
    m_searchBar->setFrame(QRectF(0, -CustomSearchBar::kBarHeight, bounds.width(), bounds.height()));
    auto bar = m_searchBar;
    auto control = m_currentDMControl;
    const QRectF below = contentFrame(true);
    View::animateWithDuration(kSearchBarSlideDuration, [bar, control, below, bounds] {
        if (control)
            control->setFrame(below);
        bar->setFrame(QRectF(0, 0, bounds.width(), bounds.height()));
        bar->setAlpha(1);
    });
}

void DirectoryManagerController::hideSearchBar()
{
    if (!m_searchBar)
        return;
    const QRectF bounds = view()->bounds();
    m_searchBar->setAlpha(1);
    m_searchBar->searchBar()->resignFirstResponder();
    auto bar = m_searchBar;
    auto control = m_currentDMControl;
    // Removing the bar and restoring the full list wait until the animation ends; they run through
    // a weak action, so a browser that is gone is not reached.
    auto finished = weakAction(&DirectoryManagerController::hideSearchBarAnimationFinished);
    View::animateWithDuration(
        kSearchBarSlideDuration,
        [bar, control, bounds] {
            if (control)
                control->setFrame(bounds);
            bar->setFrame(QRectF(0, -CustomSearchBar::kBarHeight, bounds.width(), bounds.height()));
            bar->setAlpha(0);
        },
        [finished](bool) { finished(); });
}

void DirectoryManagerController::hideSearchBarIfShown()
{
    if (isSearchBarShown())
        hideSearchBar();
}

void DirectoryManagerController::hideSearchBarAnimationFinished()
{
    // Also brings the folder's own items back in place of any search hits.
    if (isSearchBarShown())
        m_searchBar->removeFromSuperview();
    updateFilteredItems();
    reloadContent();
}

void DirectoryManagerController::presentSemiModalView(const std::shared_ptr<View>& sheet)
{
    // Every sheet goes through the one m_semiModalSheet.
    m_semiModalSheet.present(*this, sheet);
}

void DirectoryManagerController::dismissSemiModalView(const std::shared_ptr<View>& sheet)
{
    // The recorded follow-up runs once the sheet has been dismissed.
    m_semiModalSheet.dismiss(*this, sheet, [this] { runAfterAction(); });
}

void DirectoryManagerController::runAfterAction()
{
    // Kept after it runs: every sheet answer sets or clears it before the sheet goes.
    if (m_afterAction)
        (this->*m_afterAction)();
}

void DirectoryManagerController::btnVault_Pressed()
{
    hideTip();
    hideBottomTip();
    stopAudioFile();
    // The App Vault needs the home-screen helper; it answers with the installed applications.
    auto applications = helperClient()->appList();
    // A null or empty app list shows the error message and presents nothing.
    if (!applications || applications->empty()) {
        showMessage(cstrMobileSubstrateErrorMessage, cstrMobileSubstrateErrorTitle);
        return;
    }
    // The vault gets its own navigation controller with a black bar, presented over this one.
    auto appVault = std::make_shared<NavigationController>(std::make_shared<VaultViewController>());
    appVault->navigationBar()->setBarStyle(BarStyle::Black);
    presentViewController(appVault, true);
}

void DirectoryManagerController::showMessage(const std::string& message, const std::string& title)
{
    // No delegate is set, so the answer is not handled.
    auto alert = std::make_shared<AlertView>(title, message, std::weak_ptr<AlertViewDelegate>(), localizedString("OK"));
    alert->show();
}

bool DirectoryManagerController::alertIfSelectionIsEmpty()
{
    // Returns true after showing the alert, and callers stop on true. With no control shown, the
    // selection counts as empty.
    if (m_currentDMControl && !m_currentDMControl->selectedItems().empty())
        return false;
    showMessage(localizedString("NoSelectedFilesMsg"), {});
    return true;
}

std::vector<std::shared_ptr<BaseEntity>> DirectoryManagerController::selection() const
{
    return m_currentDMControl ? m_currentDMControl->selectedItems() : std::vector<std::shared_ptr<BaseEntity>> {};
}

// MARK: Mail

void DirectoryManagerController::btnEmail_Pressed()
{
    if (alertIfSelectionIsEmpty())
        return;
    std::vector<std::shared_ptr<File>> files;
    // Folders in the selection are skipped; if only folders are selected, nothing is sent and no
    // message appears.
    for (const auto& item : selection()) {
        if (auto file = std::dynamic_pointer_cast<File>(item))
            files.push_back(file);
    }
    if (!files.empty())
        emailFiles(files);
}

void DirectoryManagerController::emailFiles(const std::vector<std::shared_ptr<File>>& files)
{
    auto self = std::static_pointer_cast<DirectoryManagerController>(sharedController());
    // When no composer comes back, nothing is presented.
    if (auto composer = FileMailComposer::composerForFiles(files, std::static_pointer_cast<MailComposeViewControllerDelegate>(self)))
        presentViewController(composer, true);
}

void DirectoryManagerController::mailComposeControllerDidFinishWithResult(MailComposeViewController&, MailComposeResult result,
    const std::string& error)
{
    // The composer is dismissed whatever the result.
    dismissViewControllerAnimated(true);
    // A message that was not kept must not look sent.
    if (result == MailComposeResult::Failed)
        showMessage(error, localizedString("Error"));
}

// MARK: Moving

void DirectoryManagerController::btnMove_Pressed()
{
    if (alertIfSelectionIsEmpty())
        return;
    std::vector<std::shared_ptr<Directory>> folders;
    for (const auto& item : selection()) {
        if (auto folder = std::dynamic_pointer_cast<Directory>(item)) {
            // A single fixed folder in the selection stops the whole move before the state
            // changes.
            if (FileManager::isDirectoryStatic(folder)) {
                showMessage(localizedString("StaticDirCannotBeMovedMsg"), {});
                return;
            }
            folders.push_back(folder);
        }
    }
    // The state becomes Move before the tree sheet opens; the sheet receives the selected folders
    // and this folder.
    m_currentState = DirectoryManagerStateMove;
    auto sheet = treeListViewControl();
    sheet->setCurrentDir(m_currentDirectory);
    sheet->setSelectedFolders(folders);
    sheet->updateFolders();
    presentSemiModalView(sheet->view());
}

const std::shared_ptr<TreeListViewControl>& DirectoryManagerController::treeListViewControl()
{
    if (!m_treeListViewControl) {
        m_treeListViewControl = std::make_shared<TreeListViewControl>();
        m_treeListViewControl->setDelegate(std::static_pointer_cast<DirectoryManagerController>(sharedController()));
    }
    return m_treeListViewControl;
}

void DirectoryManagerController::treeList(TreeListViewControl& sheet, const std::shared_ptr<Directory>& didSelectDirectory)
{
    // A null folder means the sheet was left without a choice, so no follow-up runs.
    if (didSelectDirectory) {
        m_afterAction = &DirectoryManagerController::relocateContent;
        m_targetDir = didSelectDirectory;
    } else {
        m_afterAction = nullptr;
    }
    dismissSemiModalView(sheet.view());
}

void DirectoryManagerController::relocateContent()
{
    if (!m_targetDir)
        return;
    const auto items = selection();
    for (const auto& item : items) {
        // Nothing moves unless everything may: the placement rule decides per item.
        if (!FileManager::checkEntity(item, m_targetDir)) {
            showMessage(formatString(localizedString("ContentCannotBeMovedMsg"), Utils::localizeName(m_targetDir->name())),
                localizedString("Error"));
            return;
        }
    }
    Utils::showLoadingViewWithText(localizedString("Moving"), true);
    std::weak_ptr<DirectoryManagerController> weakSelf = std::static_pointer_cast<DirectoryManagerController>(sharedController());
    // The selection and the target are copied into the task, so later changes to the members do
    // not affect it.
    dispatchBackground([weakSelf, items, target = m_targetDir] { movingItems(weakSelf, items, target); });
}

void DirectoryManagerController::movingItems(std::weak_ptr<DirectoryManagerController> browser,
    std::vector<std::shared_ptr<BaseEntity>> items, std::shared_ptr<Directory> target)
{
    logLine("movingItems");
    // Runs off the main thread and returns to the main thread for the idle timer, for reading
    // parents and for progress. Sleep is held off during the move, and the earlier setting is put
    // back afterwards.
    bool idleTimerWasDisabled = false;
    dispatchSyncMain([&] {
        idleTimerWasDisabled = Application::shared().isIdleTimerDisabled();
        Application::shared().setIdleTimerDisabled(true);
    });
    const int total = int(items.size());
    int processed = 0;
    int failed = 0;
    // The target's preferences are always saved, plus those of each distinct source folder, each
    // saved once.
    std::vector<std::shared_ptr<Directory>> changedFolders { target };
    for (const auto& item : items) {
        // The store does each move as one step on the main thread, disk and tree together, so
        // the screen never draws a half-moved tree.
        std::shared_ptr<Directory> from;
        dispatchSyncMain([&] { from = item->parentDirectory(); });
        // An item already in the target is counted as processed, but it is not moved and not
        // counted as failed.
        if (from != target) {
            if (FileManager::moveEntity(item, target)) {
                if (from && std::find(changedFolders.begin(), changedFolders.end(), from) == changedFolders.end())
                    changedFolders.push_back(from);
            } else {
                ++failed;
            }
        }
        ++processed;
        dispatchSyncMain([&] {
            if (auto self = browser.lock())
                self->setProgress(float(processed) / float(total), formatString("%d of %d", processed, total));
        });
    }
    for (const auto& folder : changedFolders)
        FileManager::saveDirectoryPreferecesForDirectory(folder);
    dispatchSyncMain([&] { Application::shared().setIdleTimerDisabled(idleTimerWasDisabled); });
    // If the browser has gone meanwhile, only the loading view is taken down.
    dispatchAsyncMain([browser, failed] {
        if (auto self = browser.lock())
            self->finishMoving(failed);
        else
            Utils::hideLoadingView();
    });
}

void DirectoryManagerController::setProgress(float progress, const std::string& text)
{
    Utils::setProgress(progress, text);
}

void DirectoryManagerController::finishMoving(int failedCount)
{
    logLine("finishMoving");
    Utils::hideLoadingView();
    // The selection is emptied whether or not some moves failed, and the failure count is reported
    // after the refresh.
    if (m_currentDMControl)
        m_currentDMControl->selectedItems().clear();
    refreshAfterChange();
    if (failedCount > 0)
        showMessage(formatString(localizedString("MoveFailedMsg"), failedCount), localizedString("Error"));
}

// MARK: Deleting

std::shared_ptr<AlertView> DirectoryManagerController::showDeleteAlert(int tag, const std::string& messageKey)
{
    // No is the cancel button and Yes the only other one; the tag routes the answer in
    // alertViewClickedButtonAtIndex.
    auto alert = std::make_shared<AlertView>(localizedString("DeleteAlertTitle"), localizedString(messageKey),
        std::static_pointer_cast<DirectoryManagerController>(sharedController()), localizedString("No"),
        std::vector<std::string> { localizedString("Yes") });
    alert->setTag(tag);
    alert->show();
    return alert;
}

void DirectoryManagerController::btnDelete_Pressed()
{
    if (alertIfSelectionIsEmpty())
        return;
    // One selected item gets the singular message, more than one the plural.
    showDeleteAlert(kDeleteSelectionAlertTag,
        selection().size() == 1 ? "DeleteSelectedItemAlertMsg" : "DeleteSelectedItemsAlertMsg");
}

void DirectoryManagerController::refreshAfterChange()
{
    // Items, control and stored preferences are brought up to date after any change to the folder.
    updateFilteredItems();
    reloadContent();
    saveDirectoryPrefereces();
}

bool DirectoryManagerController::deleteItems(const std::vector<std::shared_ptr<BaseEntity>>& items)
{
    // Items that cannot be deleted by design (the fixed folders) are not failures.
    std::vector<std::string> kept;
    for (const auto& item : items) {
        // Items whose canDelete is false are skipped without being counted. Only a failed delete
        // of a deletable item is reported.
        if (item->canDelete() && !FileManager::deleteEntity(item))
            kept.push_back(item->name());
    }
    if (kept.empty())
        return true;
    std::string names;
    // Names are joined with ", ", giving for example "a.txt, b.jpg" in the message; the result is
    // false if any name is listed.
    for (const auto& name : kept)
        names += (names.empty() ? "" : ", ") + name;
    showAlertMessage(formatString(localizedString("CouldNotDeleteMsg"), names), localizedString("Error"));
    return false;
}

void DirectoryManagerController::deleteSelection()
{
    // A copy: the selection is emptied below, whatever the outcome.
    deleteItems(std::vector(selection()));
    if (m_currentDMControl)
        m_currentDMControl->selectedItems().clear();
    refreshAfterChange();
}

void DirectoryManagerController::deleteAll()
{
    // The playing file may be among those deleted.
    stopAudioFile();
    // A copy: deleting changes the folder's list. The fixed folders stay.
    deleteItems(std::vector(m_currentDirectory->subelements()));
    refreshAfterChange();
}

void DirectoryManagerController::deleteSelectedItem()
{
    // With no recorded item, nothing is deleted, but the content is still refreshed.
    if (auto item = selectedItem())
        deleteItems({ item });
    refreshAfterChange();
}

void DirectoryManagerController::importDidFinished()
{
    // Imported files show, and the folder's preferences are saved.
    updateFilteredItems();
    saveDirectoryPrefereces();
    reloadContent();
}

void DirectoryManagerController::didReceiveFileName(const std::string& fileName)
{
    // Only records the request; viewDidAppear makes the file once this browser is back on top.
    m_fileName = fileName;
    m_startTextEditor = true;
}

int DirectoryManagerController::numberOfItems()
{
    // The count of shown items, which is the folder's children or the search hits.
    return int(m_filteredItems.size());
}

std::shared_ptr<BaseEntity> DirectoryManagerController::itemForIndex(int index)
{
    // An index out of range gives null instead of failing.
    if (index < 0 || index >= int(m_filteredItems.size()))
        return nullptr;
    return m_filteredItems[index];
}

int DirectoryManagerController::numberOfItemsInRowInDMThumbnailControl(DMThumbnailControl& control)
{
    // Any tag other than the two grids gives zero per row.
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
    // Fixed folders cannot be selected, so they never enter the selection that move and delete act
    // on.
    return !(directory && FileManager::isDirectoryStatic(directory));
}

void DirectoryManagerController::itemWasSelected(const std::shared_ptr<BaseEntity>& item)
{
    // Opening anything hides the top tip and the search bar.
    hideTip();
    hideSearchBarIfShown();
    if (auto file = std::dynamic_pointer_cast<File>(item))
        openFile(file);
    else if (auto directory = std::dynamic_pointer_cast<Directory>(item))
        openDirectory(directory);
}

// Swaps rather than inserts: with children [A, B, C], moving 0 to 2 gives [C, B, A]. The order
// then becomes manual, and the folder is re-sorted and saved.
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
        // The control has already shown the exchange: show the items as they are again.
        reloadContent();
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
    if (item->canDelete() && deleteItems({ item })) {
        m_filteredItems.erase(m_filteredItems.begin() + index);
        if (needReload)
            reloadContent();
    } else {
        // The row the list animated away is back.
        reloadContent();
    }
    // Preferences are saved in both cases.
    saveDirectoryPrefereces();
}

void DirectoryManagerController::itemWasLongPressed(const std::shared_ptr<BaseEntity>& item)
{
    // Fixed folders have no item menu.
    auto entries = ItemMenu::entriesForItem(item);
    if (!entries)
        return;
    // A long press on an audio file stops whatever is playing.
    if (auto file = std::dynamic_pointer_cast<File>(item); file && file->type() == FileTypeAudio)
        stopAudioFile();
    auto sheet = ItemMenu::actionSheet(*entries, std::static_pointer_cast<DirectoryManagerController>(sharedController()));
    auto navigation = navigationController();
    if (navigation && navigation->toolbar())
        sheet->showFromToolbar(navigation->toolbar());
    else
        sheet->showInView(view());
    // Recorded so that the menu's answer, which arrives later, acts on this item.
    m_selectedItem = item;
}

void DirectoryManagerController::alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex)
{
    switch (alertView.tag()) {
    case kWelcomeAlertTag:
        // Any button on the welcome alert slides the top tip in.
        showTip();
        break;
    case kDeleteSelectionAlertTag:
        if (buttonIndex == kYesButtonIndex)
            deleteSelection();
        break;
    case kDeleteAllAlertTag:
        if (buttonIndex == kYesButtonIndex)
            deleteAll();
        break;
    case kDeleteItemAlertTag:
        if (buttonIndex == kYesButtonIndex)
            deleteSelectedItem();
        break;
    default:
        break;
    }
}
