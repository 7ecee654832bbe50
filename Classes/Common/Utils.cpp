/*
 * Holds the application's shared helpers: file types looked up by extension through one ordered
 * table and back to default extensions, folders and MIME types; new names checked against a
 * folder's children; durations formatted; thumbnails of pictures and videos made; files exported
 * and copied; text styles; and the single loading overlay. The fileKinds table drives every type
 * lookup, and localizedFolders ties the fixed folders to their display names both ways. Alerts and
 * the overlay are built on the main thread through onMainThread.
 */
#include "Classes/Common/Utils.h"

#include "Classes/CustomUI/LoadingView.h"
#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/MainThread.h"
#include "Classes/Common/ThumbnailQueue.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/StringFormat.h"
#include "platform/core/FileSystem.h"
#include "platform/media/ImageDecoder.h"
#include "platform/media/Pasteboard.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <QPainter>
#include <QUuid>

#include <cmath>

#include <algorithm>
#include <array>
#include <span>

namespace {

// One row per file type: the extensions it accepts, the extension and folder given to new files of
// that type, and the MIME type reported for it.
struct FileKind {
    int type;
    std::span<const char* const> extensions;
    const char* defaultExtension;
    const char* defaultDirectoryName;
    const char* mimeType;
};

constexpr std::array textExtensions { "txt" };
constexpr std::array pictureExtensions { "png", "jpg", "jpeg", "bmp", "bmpf", "tiff", "tif", "gif" };
// "3gpp" and "sdv" as well as "3gp": the photo library lists videos under all three and the
// import copies each under its own extension, so without them an imported video would load as
// an inert file of kind "other" after the next launch.
constexpr std::array videoExtensions { "3gp", "3gpp", "sdv", "asf", "avi", "divx", "dv", "flv", "gxf", "m2p", "m2ts", "m2v",
    "m4v", "mkv", "moov", "mov", "mp4", "mpeg", "mpeg1", "mpeg2", "mpeg4", "mpg", "mpv", "mt2s", "mts", "mxf",
    "ogm", "ogv", "ps", "qt", "rm", "rmvb", "ts", "vob", "webm", "wm", "wmv" };
constexpr std::array audioExtensions { "mp3" };
constexpr std::array wordExtensions { "doc", "docx" };
constexpr std::array excelExtensions { "xls", "xlsx" };
constexpr std::array powerPointExtensions { "ppt", "pptx" };
constexpr std::array pdfExtensions { "pdf" };

// In the order the extension lists are searched.
const std::array<FileKind, 8> fileKinds { {
    { FileTypeText, textExtensions, "txt", cstrTextDirectoryName, "text" },
    { FileTypePicture, pictureExtensions, "jpeg", cstrPicturesDirectoryName, "image" },
    { FileTypeVideo, videoExtensions, "mov", cstrVideoDirectoryName, "video" },
    { FileTypeAudio, audioExtensions, "mp3", cstrAudioDirectoryName, "audio" },
    { FileTypeWord, wordExtensions, "doc", cstrMSWordDirectoryName, "application" },
    { FileTypeExcel, excelExtensions, "xls", cstrMSExcelDirectoryName, "application" },
    { FileTypePowerPoint, powerPointExtensions, "ppt", cstrMSPowerPointDirectoryName, "application" },
    { FileTypePDF, pdfExtensions, "pdf", cstrPDFDirectoryName, "application" },
} };

// Types with no row, such as other, folder preferences or duration, give nullptr, and each caller
// falls back to its own default.
const FileKind* kindForType(int type)
{
    auto found = std::find_if(fileKinds.begin(), fileKinds.end(), [type](const FileKind& kind) { return kind.type == type; });
    return found == fileKinds.end() ? nullptr : &*found;
}

// std::equal over two ranges is false when the lengths differ, so "jp" never matches "jpg". Only
// ASCII letters fold; the cast to unsigned char keeps bytes above 127 valid for tolower.
bool equalsIgnoringAsciiCase(const std::string& a, const char* b)
{
    return std::equal(a.begin(), a.end(), b, b + std::char_traits<char>::length(b), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The fixed folders that have a display name, with the key of that name.
struct LocalizedFolder {
    const char* name;
    const char* key;
};
constexpr std::array<LocalizedFolder, 5> localizedFolders { {
    { cstrPicturesDirectoryName, "PicturesFolder" },
    { cstrVideoDirectoryName, "VideosFolder" },
    { cstrAudioDirectoryName, "AudioFolder" },
    { cstrTextDirectoryName, "TextFolder" },
    { cstrMiscDirectoryName, "MiscFolder" },
} };

// The largest file the clipboard copy takes: the whole file sits in memory, and again in the
// clipboard.
constexpr uint64_t clipboardSizeLimit = 8'388'608;

// The one loading overlay; main thread only.
std::shared_ptr<LoadingView> g_loadingView;

// nullptr when the application has no delegate; the overlay is then built with an empty frame and
// not added to any window.
std::shared_ptr<Window> applicationWindow()
{
    auto delegate = Application::shared().delegate();
    return delegate ? delegate->window() : nullptr;
}

// What labels and text fields share of a text style.
template<typename TextView>
void applyTextStyle(const TextStyle& style, TextView& view)
{
    view.setBackgroundColor(Qt::transparent);
    view.setFont(Font::named(style.fontName, style.fontSize));
    view.setTextColor(style.color);
    view.setTextAlignment(style.alignment);
}

// Pads only values below 10: 7 gives "07", while 125 stays "125".
std::string twoDigits(int64_t value)
{
    return formatString(value < 10 ? "0%d" : "%d", value);
}

}

// The two internal extensions match exactly, case included; the table's extensions ignore ASCII
// case, and the first row listing the extension wins.
int Utils::getFileTypeForExtension(const std::string& extension)
{
    if (extension.empty())
        return FileTypeOther;
    if (extension == "dirpref")
        return FileTypeFolderPreferences;
    if (extension == "duration_property")
        return FileTypeDuration;
    for (const auto& kind : fileKinds) {
        for (const char* candidate : kind.extensions) {
            if (equalsIgnoringAsciiCase(extension, candidate))
                return kind.type;
        }
    }
    return FileTypeOther;
}

std::string Utils::getExtensionForFileType(int type)
{
    const FileKind* kind = kindForType(type);
    return kind ? kind->defaultExtension : "";
}

std::string Utils::getDefaultDirectoryNameForFileType(int type)
{
    // FileTypeOther has no row in the table but still gets the misc folder.
    if (type == FileTypeOther)
        return cstrMiscDirectoryName;
    const FileKind* kind = kindForType(type);
    return kind ? kind->defaultDirectoryName : "";
}

std::string Utils::getMIMETypeForFileType(int type)
{
    const FileKind* kind = kindForType(type);
    // Types with no row are reported as the generic "application".
    return kind ? kind->mimeType : "application";
}

// Only the exact stored names of the five fixed folders change; any other name comes back as it
// was given.
std::string Utils::localizeName(const std::string& name)
{
    for (const auto& folder : localizedFolders) {
        if (name == folder.name)
            return localizedString(folder.key);
    }
    return name;
}

bool Utils::isExistFileWithName(const std::string& name, const std::shared_ptr<Directory>& inDirectory)
{
    if (!inDirectory)
        return false;
    // Maps the name both ways, so a fixed folder is found whether the caller gives its stored name
    // or its display name: localizeName turns a stored name into its display name, and the loop
    // turns any display name back into the stored name the children carry.
    std::string normalized = localizeName(name);
    for (const auto& folder : localizedFolders) {
        if (normalized == localizedString(folder.key)) {
            normalized = folder.name;
            break;
        }
    }
    const auto& children = inDirectory->subelements();
    // The comparison is exact and case-sensitive.
    return std::any_of(children.begin(), children.end(), [&](const auto& child) { return child->name() == normalized; });
}

std::string Utils::generateNameForFileType(int type, const std::shared_ptr<Directory>& inDirectory)
{
    int number = 0;
    return generateNameForFileType(type, inDirectory, 0, number);
}

std::string Utils::generateNameForFileType(int type, const std::shared_ptr<Directory>& inDirectory, int fromNumber, int& number)
{
    const char* base = "file";
    if (type == FileTypeText)
        base = "text";
    else if (type == FileTypeVideo)
        base = "video";
    else if (type == FileTypePicture)
        base = "IMG";
    // number reports the suffix chosen; it starts at fromNumber, with negatives raised to 0.
    // Without a folder the first candidate is returned unchecked.
    number = std::max(fromNumber, 0);
    if (!inDirectory)
        return formatString("%@_%d", base, number);
    // A candidate is taken when any child's name starts with it, so IMG_10.jpg also takes
    // IMG_1. Each child takes at most one candidate per digit count; the search ends.
    const auto& children = inDirectory->subelements();
    // E.g. children IMG_0.jpg and IMG_1.jpg take IMG_0 and IMG_1, so IMG_2 is returned and number
    // is 2.
    for (;; ++number) {
        std::string candidate = formatString("%@_%d", base, number);
        bool taken = std::any_of(children.begin(), children.end(),
            [&](const auto& child) { return child->name().starts_with(candidate); });
        if (!taken)
            return candidate;
    }
}

std::string Utils::generateNewNameForFileWithName(const std::string& name, const std::string& andExt,
    const std::shared_ptr<Directory>& inDirectory)
{
    // Suffixes start at 2: "photo" with "jpg" tries photo_2.jpg, then photo_3.jpg, and so on,
    // through isExistFileWithName, so fixed folders match under either name. An empty andExt
    // leaves the candidate without a dot.
    for (int n = 2;; ++n) {
        std::string candidate = formatString("%@_%d", name, n);
        if (!andExt.empty())
            candidate = formatString("%@.%@", candidate, andExt);
        if (!isExistFileWithName(candidate, inDirectory))
            return candidate;
    }
}

std::string Utils::timeStringWithDuration(double seconds)
{
    // Nothing real lasts less than nothing or longer than a few years; such values are
    // broken input and read as 0 rather than overflowing.
    if (!(seconds >= 0 && seconds < 1e12))
        seconds = 0;
    // Truncates toward zero. E.g. 3725.9 becomes 3725: hours 01 leave 125, minutes 02 leave 5,
    // giving 01:02:05; 59 gives 00:59, with no hours field below 3600.
    auto s = static_cast<int64_t>(seconds);
    std::string hours;
    if (s >= 3600) {
        int64_t h = s / 3600;
        hours = twoDigits(h);
        s -= 3600 * h;
    }
    std::string minutes = "00";
    if (s >= 60) {
        int64_t m = s / 60;
        minutes = twoDigits(m);
        s -= 60 * m;
    }
    std::string secondsText = twoDigits(s);
    if (!hours.empty())
        return formatString("%@:%@:%@", hours, minutes, secondsText);
    return formatString("%@:%@", minutes, secondsText);
}

std::string Utils::GetUUID()
{
    // Upper-case hex with hyphens and no braces, a fresh random UUID on each call.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

// Cropping scales the short side to the length and cuts the long side's overflow evenly from both
// ends. Without cropping, the long side is scaled to the length and the canvas keeps the picture's
// shape, each side at least 1 pixel. E.g. 400x200 cropped to 100: scale 0.5, scaled 200x100, x
// offset -50, so the middle 100x100 shows.
QImage Utils::generateThumbnailForImage(const QImage& image, float withLongestSideOfLength, bool cropToSquare)
{
    // A null picture or a length of 0 or less gives a null image.
    if (image.isNull() || withLongestSideOfLength <= 0)
        return {};
    const double length = withLongestSideOfLength;
    const double width = image.width();
    const double height = image.height();
    const bool landscape = width > height;
    const double shortSide = std::min(width, height);
    const double scale = cropToSquare ? length / shortSide : length / std::max(width, height);

    QSize canvasSize;
    if (cropToSquare)
        canvasSize = QSize(int(std::lround(length)), int(std::lround(length)));
    else if (landscape)
        canvasSize = QSize(int(std::lround(length)), std::max(1, int(std::lround(height * scale))));
    else
        canvasSize = QSize(std::max(1, int(std::lround(width * scale))), int(std::lround(length)));

    // Qt's smooth scaling averages over the pixels it drops; a painter's scaled draw would
    // alias when a large picture shrinks a lot.
    QSize scaledSize(std::max(1, int(std::lround(width * scale))), std::max(1, int(std::lround(height * scale))));
    // Skips the rescale when the size already matches.
    QImage scaled = scaledSize == image.size() ? image
                                               : image.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPointF offset;
    if (cropToSquare) {
        if (landscape)
            offset.setX(-((width - shortSide) / 2) * scale);
        else
            offset.setY(-((height - shortSide) / 2) * scale);
    }
    // Starts transparent, so any area the scaled picture leaves uncovered stays clear.
    QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setClipRect(QRect(QPoint(0, 0), canvasSize));
    // The offset is rounded so the picture lands on whole pixels.
    painter.drawImage(QPointF(std::round(offset.x()), std::round(offset.y())), scaled);
    painter.end();
    return canvas;
}

QImage Utils::generateThumbnailForImageFile(const std::shared_ptr<File>& file, float withLongestSideOfLength,
    bool cropToSquare)
{
    if (!file)
        return {};
    // Only the path is read on the main thread; decoding and scaling run on the caller's thread.
    return generateThumbnailForImageFile(onMainThread([&] { return file->path(); }), withLongestSideOfLength, cropToSquare);
}

QImage Utils::generateThumbnailForImageFile(const std::string& path, float withLongestSideOfLength, bool cropToSquare)
{
    // Cropping passes the shorter side, since it becomes the square's edge, and otherwise the
    // longer, matching how generateThumbnailForImage scales; the length is rounded up.
    auto side = cropToSquare ? ImageDecoder::Side::Shorter : ImageDecoder::Side::Longer;
    QImage image = ImageDecoder::decodeScaled(path, int(std::ceil(withLongestSideOfLength)), side);
    return generateThumbnailForImage(image, withLongestSideOfLength, cropToSquare);
}

// The size and crop arguments are ignored; makeVideoPreview sets both. The call blocks for as long
// as the grab takes. A grab with no frame writes nothing, and the duration is set on the main
// thread even when it is 0.
void Utils::generateThumbnailForVideoFile(const std::shared_ptr<File>& file, float, bool)
{
    if (!file)
        return;
    std::string savePath = FileManager::pathForThumbnailForEntity(file, true);
    std::string path = onMainThread([&] { return file->path(); });
    auto preview = ThumbnailQueue::makeVideoPreview(path);
    if (!preview.thumbnail.isNull() && !savePath.empty())
        FileManager::writeEncodedData(ImageDecoder::pngData(preview.thumbnail), savePath);
    onMainThread([&] { file->setDuration(preview.durationSeconds); });
}

void showAlertMessage(const std::string& message, const std::string& title)
{
    // Built and shown on the main thread, so worker threads may call it.
    onMainThread([&] {
        auto alert = std::make_shared<AlertView>(title, message, std::weak_ptr<AlertViewDelegate>(), localizedString("OK"));
        alert->show();
    });
}

void Utils::exportFileToPhotoLibrary(const std::shared_ptr<File>& file)
{
    if (!file)
        return;
    // Builds each save's callback: it hides the overlay, then reports the success message for that
    // key, or the library's error text when it is not empty.
    auto finished = [](const char* successKey) {
        return [successKey](const std::string& error) {
            hideLoadingView();
            if (error.empty())
                showAlertMessage(localizedString(successKey), localizedString("Success"));
            else
                showAlertMessage(error, localizedString("Error"));
        };
    };
    if (file->type() == FileTypeVideo) {
        // Videos the photo library cannot take are refused before the overlay shows; files that
        // are neither video nor picture do nothing.
        if (!PhotoLibrary::isVideoCompatibleWithSavedPhotosAlbum(file->path())) {
            showAlertMessage(localizedString("ExportVideoError"), localizedString("Error"));
            return;
        }
        showLoadingViewWithText(localizedString("Exporting"), false);
        PhotoLibrary::saveVideoAtPathToSavedPhotosAlbum(file->path(), finished("VideoWasExportedMsg"));
    } else if (file->type() == FileTypePicture) {
        showLoadingViewWithText(localizedString("Exporting"), false);
        // The picture is decoded in full before it is handed to the library.
        PhotoLibrary::saveImageToSavedPhotosAlbum(ImageDecoder::decode(file->path()), finished("PictureWasExportedMsg"));
    }
}

void Utils::copyToClipboard(const std::shared_ptr<File>& file)
{
    if (!file)
        return;
    // The size decides before anything is read, so a huge file is never loaded for nothing.
    auto size = FileSystem::fileSize(file->path());
    auto refuse = [] { showAlertMessage(localizedString("DataCopiedErrorMsg"), "Failed"); };
    // A size that cannot be read skips this check; bytes then stays nullopt and the copy is
    // refused below.
    if (size && *size > clipboardSizeLimit)
        return refuse();
    const bool picture = file->type() == FileTypePicture;
    // Only pictures and videos are copied; other files under the limit return with no alert.
    if (!picture && file->type() != FileTypeVideo)
        return;
    auto bytes = size ? FileSystem::readFile(file->path()) : std::nullopt;
    // Checked again on the bytes actually read, since the file can change after its size was
    // taken.
    if (!bytes || bytes->size() > clipboardSizeLimit)
        return refuse();
    Pasteboard::setData(*bytes, picture ? "public.png" : "com.apple.quicktime-movie");
    showAlertMessage(localizedString(picture ? "PictureWasCopiedMsg" : "VideoWasCopiedMsg"), "Success!");
}

TextStyle Utils::getParametersForStyle(int style)
{
    const QColor grey = QColor::fromRgbF(0.5, 0.5, 0.5);
    // Styles 0 to 7 have their own rows; any other number gets the 13-point regular default.
    switch (style) {
    case 0:
        return { cstrDefaultFont, 18, Qt::black, TextAlignment::Left, true };
    case 1:
        return { cstrDefaultRegularFont, 16, Qt::black, TextAlignment::Left, false };
    case 2:
        return { cstrDefaultFont, 16, Qt::black, TextAlignment::Center, false };
    case 3:
        return { cstrDefaultFont, 20, Qt::white, TextAlignment::Center, true };
    case 4:
        return { cstrDefaultFont, 18, grey, TextAlignment::Left, true };
    case 5:
        return { cstrDefaultRegularFont, 14, grey, TextAlignment::Left, false };
    case 6:
        return { cstrDefaultFont, 18, Qt::black, TextAlignment::Center, false };
    case 7:
        return { cstrDefaultFont, 18, Qt::blue, TextAlignment::Right, false };
    default:
        return { cstrDefaultRegularFont, 13, Qt::black, TextAlignment::Left, false };
    }
}

void Utils::setTextStyle(int style, const std::shared_ptr<Label>& forLabel)
{
    if (!forLabel)
        return;
    applyTextStyle(getParametersForStyle(style), *forLabel);
    // Labels also get a black shadow at zero offset, on top of the shared style.
    forLabel->setShadowColor(Qt::black);
    forLabel->setShadowOffset(QPointF(0, 0));
}

void Utils::setTextStyle(int style, const std::shared_ptr<TextField>& forTextField)
{
    if (forTextField)
        applyTextStyle(getParametersForStyle(style), *forTextField);
}

void Utils::showLoadingViewWithText(const std::string& text, bool needProgressBar)
{
    // Reuses one overlay: it is built once, sized to the window's bounds at that moment, and taken
    // off its superview before being re-added, so a second call leaves a single copy. Without a
    // window its text and animation change, but it is not shown.
    onMainThread([&] {
        auto window = applicationWindow();
        if (!g_loadingView)
            g_loadingView = std::make_shared<LoadingView>(window ? window->bounds() : QRectF());
        if (g_loadingView->superview())
            g_loadingView->removeFromSuperview();
        g_loadingView->lblLoading()->setText(text);
        g_loadingView->showProgress(needProgressBar);
        g_loadingView->startAnimation();
        if (window)
            window->addSubview(g_loadingView);
    });
}

void Utils::setProgress(float progress, const std::string& withText)
{
    onMainThread([&] {
        // Ignored when no overlay exists, so progress set before showLoadingViewWithText or after
        // hideLoadingView is dropped.
        if (!g_loadingView)
            return;
        g_loadingView->lblProgress()->setText(withText);
        g_loadingView->setProgress(progress);
    });
}

void Utils::hideLoadingView()
{
    onMainThread([] {
        if (!g_loadingView)
            return;
        g_loadingView->stopAnimation();
        g_loadingView->removeFromSuperview();
        // Dropping the overlay makes the next show build a new one at the window's bounds of that
        // time.
        g_loadingView.reset();
    });
}
