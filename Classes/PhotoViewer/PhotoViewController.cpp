/*
 * Turns one vault folder's files into photos for the browser once the view loads, opening on the
 * initial index. The action and delete sheets are told apart by tag and act on the file at the
 * centre photo's index, which holds only while the file list and photo set keep the same order.
 * Deleting removes the file from the vault first, then the same position from both lists. Once the
 * list is empty, a chrome update pops the viewer a single time.
 */
#include "Classes/PhotoViewer/PhotoViewController.h"

#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/FileMailComposer.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/Utils.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/media/ImageDecoder.h"
#include "platform/media/ImageRequestQueue.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"

#include <QUrl>

#include <algorithm>

namespace {
// The slideshow never runs faster than one picture a second.
constexpr int kMinimumSlideshowSeconds = 1;

// Drops the text from the last dot on, unless that dot is the first character: "IMG.1.jpg" gives
// "IMG.1", while ".hidden" and "notes" stay whole.
std::string nameWithoutExtension(const std::string& name)
{
    auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
}

std::shared_ptr<Photo> PhotoViewController::photoForFile(const File& file)
{
    // The header gives the size without decoding millions of pixels per picture.
    const QSize size = ImageDecoder::imageSize(file.path());
    // The local path becomes a fully encoded file URL, so spaces and other reserved characters in
    // vault names are escaped.
    const std::string url = QUrl::fromLocalFile(QString::fromStdString(file.path())).toString(QUrl::FullyEncoded).toStdString();
    // A size with a zero or negative side, as from an unreadable header, is passed on as a default
    // QSizeF, which is invalid (-1 by -1), not as that zero size.
    return std::make_shared<Photo>(nameWithoutExtension(file.name()), url, std::string {}, std::string {},
        size.isEmpty() ? QSizeF() : QSizeF(size));
}

void PhotoViewController::viewDidLoad()
{
    JXPhotoViewController::viewDidLoad();
    // Vault pictures stay in memory: the image cache has no disk side.
    ImageRequestQueue::mainQueue().setMaxContentLength(0);

    std::vector<std::shared_ptr<Photo>> photos;
    photos.reserve(m_imageList.size());
    for (const auto& file : m_imageList)
        photos.push_back(photoForFile(*file));
    m_photoSet = PhotoSet::create("Pictures", std::move(photos));
    setPhotoSource(m_photoSet);
    // An initial index outside the list makes photoAtIndex return null, and that null is what gets
    // passed as the centre photo.
    setCenterPhoto(m_photoSet->photoAtIndex(m_initialIndex));
}

std::shared_ptr<File> PhotoViewController::centerFile() const
{
    // The centre photo's index is used directly as a file index; any index out of range, negative
    // included, gives null.
    const int index = centerPhotoIndex();
    if (index < 0 || size_t(index) >= m_imageList.size())
        return nullptr;
    return m_imageList[size_t(index)];
}

void PhotoViewController::displayAction(BarButtonItem&)
{
    // The sheet takes the controller as a weak delegate, so shared_from_this needs a shared_ptr to
    // own the controller.
    auto self = std::static_pointer_cast<PhotoViewController>(shared_from_this());
    // The order of these three titles fixes the indexes 0, 1 and 2 that
    // actionSheetClickedButtonAtIndex switches on.
    auto sheet = std::make_shared<ActionSheet>(std::string {}, std::weak_ptr<ActionSheetDelegate>(self),
        localizedString("Cancel"), std::nullopt,
        std::vector<std::string> { localizedString("EmailImage"), localizedString("CopyToClipboard"),
            localizedString("ExportToCameraRoll") });
    sheet->setActionSheetStyle(ActionSheetStyle::BlackOpaque);
    sheet->setTag(kActionSheetTag);
    sheet->showInView(view());
}

void PhotoViewController::deleteAction(BarButtonItem&)
{
    auto self = std::static_pointer_cast<PhotoViewController>(shared_from_this());
    auto sheet = std::make_shared<ActionSheet>(std::string {}, std::weak_ptr<ActionSheetDelegate>(self),
        localizedString("Cancel"), localizedString("DeleteImage"));
    sheet->setActionSheetStyle(ActionSheetStyle::BlackOpaque);
    sheet->setTag(kDeleteSheetTag);
    sheet->showInView(view());
}

void PhotoViewController::actionSheetClickedButtonAtIndex(ActionSheet& actionSheet, int buttonIndex)
{
    if (actionSheet.tag() == kActionSheetTag) {
        // Any other index, cancel included, falls to the default and does nothing.
        switch (buttonIndex) {
        case 0:
            emailImage();
            break;
        case 1:
            copyImage();
            break;
        case 2:
            saveImage();
            break;
        default:
            break;
        }
    } else if (actionSheet.tag() == kDeleteSheetTag) {
        // Matched by title, so the cancel button or any other button leaves the picture alone.
        if (actionSheet.buttonTitleAtIndex(buttonIndex) == localizedString("DeleteImage"))
            deleteImage();
    }
}

void PhotoViewController::saveImage()
{
    if (auto file = centerFile())
        Utils::exportFileToPhotoLibrary(file);
}

void PhotoViewController::copyImage()
{
    if (auto file = centerFile())
        Utils::copyToClipboard(file);
}

void PhotoViewController::emailImage()
{
    auto file = centerFile();
    if (!file)
        return;
    // The composer weighs the file before reading it and explains a refusal itself.
    auto self = std::static_pointer_cast<PhotoViewController>(shared_from_this());
    // A null composer means the file was refused, and nothing is presented.
    if (auto composer = FileMailComposer::composerForFiles({ file }, std::weak_ptr<MailComposeViewControllerDelegate>(self)))
        presentModalViewController(composer, true);
}

void PhotoViewController::mailComposeControllerDidFinishWithResult(MailComposeViewController&, MailComposeResult,
    const std::string&)
{
    dismissModalViewControllerAnimated(true);
}

void PhotoViewController::deleteImage()
{
    auto file = centerFile();
    if (!file)
        return;
    // Read before anything changes, so both lists lose the same position; centerFile has already
    // shown it is in range.
    const int index = centerPhotoIndex();
    if (!FileManager::deleteEntity(file)) {
        // The picture is still in the vault: it stays in the viewer too.
        showAlertMessage(localizedString("DeleteImageErrorMsg"), localizedString("Error"));
        return;
    }
    // Both lists are trimmed before updateAfterDelete, so the browser refreshes with them in step
    // again.
    m_photoSet->removePhotoAtIndex(index);
    m_imageList.erase(m_imageList.begin() + index);
    updateAfterDelete();
}

void PhotoViewController::updateChrome()
{
    JXPhotoViewController::updateChrome();
    if (m_imageList.empty() && isViewLoaded() && !m_closing) {
        // Closing once: a second chrome update while the pop runs must not pop the browser.
        m_closing = true;
        if (auto navigation = navigationController(); navigation && navigation->topViewController().get() == this)
            navigation->popViewControllerAnimated(true);
    }
}

void PhotoViewController::playAction()
{
    // While a slideshow runs the button does nothing, so the play item is swapped only once.
    if (m_slideshowTimer)
        return;
    replacePlayPauseItem(true);
    // A setting of zero or a negative number is raised to one second.
    const int seconds = std::max(kMinimumSlideshowSeconds, TouchSequenceHelper::getTimeSpanForSlideShow());
    startSlideshow(double(seconds));
}
