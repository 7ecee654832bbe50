#pragma once

// The application's shared toolbox: file kinds by extension, fixed folder names and their
// display names, name generation and the collision test, duration text, thumbnails of
// pictures and videos, album export, clipboard copy and the one loading overlay.
//
// The overlay, alerts, export and clipboard belong to the main thread. Thumbnails may be made
// on any thread; a video thumbnail blocks its caller until the frame arrives or a deadline
// passes, without running any event loop.

#include "Classes/Common/Constants.h"
#include "platform/ui/TextLayout.h"

#include <QColor>
#include <QImage>

#include <memory>
#include <string>

class Directory;
class File;
class Label;
class TextField;

// An alert with the title, the message and one button titled with the text of "OK"; returns
// at once.
void showAlertMessage(const std::string& message, const std::string& title);

// How a text style looks; the font name decides, the bold flag is informative.
struct TextStyle {
    std::string fontName;
    double fontSize { 13 };
    QColor color;
    TextAlignment alignment { TextAlignment::Left };
    bool isBold { false };
};

class Utils {
public:
    // Text styles 0 to 7; any other number is the small default.
    static TextStyle getParametersForStyle(int style);
    // Clear background, the style's font, colour and alignment, a black shadow without offset.
    static void setTextStyle(int style, const std::shared_ptr<Label>& forLabel);
    // The same without the shadow.
    static void setTextStyle(int style, const std::shared_ptr<TextField>& forTextField);

    // File kinds (FileTypeCode). Extensions compare without case, except "dirpref" and
    // "duration_property", which are the store's own files only when written exactly so.
    static int getFileTypeForExtension(const std::string& extension);
    // The extension new files of the kind get; empty when the kind has none.
    static std::string getExtensionForFileType(int type);
    // The fixed folder of the kind; empty when the kind has none.
    static std::string getDefaultDirectoryNameForFileType(int type);
    static std::string getMIMETypeForFileType(int type);

    // The fixed folders with a localized display name show it; everything else as it is.
    static std::string localizeName(const std::string& name);
    // Whether a child of the folder already has this name; a fixed folder's display name
    // counts as the fixed name.
    static bool isExistFileWithName(const std::string& name, const std::shared_ptr<Directory>& inDirectory);

    // "<base>_<n>" with the smallest n from 0 that no child's name starts with.
    static std::string generateNameForFileType(int type, const std::shared_ptr<Directory>& inDirectory);
    // The same from n = `fromNumber` on; `number` receives the n chosen (importers move on to
    // the next one when the name turns out to be taken on disk).
    static std::string generateNameForFileType(int type, const std::shared_ptr<Directory>& inDirectory, int fromNumber, int& number);
    // "<base>_<n>[.<ext>]" with the smallest n from 2 that is free in the folder.
    static std::string generateNewNameForFileWithName(const std::string& name, const std::string& andExt,
        const std::shared_ptr<Directory>& inDirectory);

    // Pictures, and videos the album can hold, go to the photo album under the loading
    // overlay; an alert tells how it went. Other kinds are not exported.
    static void exportFileToPhotoLibrary(const std::shared_ptr<File>& file);
    // Pictures and videos of at most 8 MB go to the clipboard as they are, with an alert;
    // larger files are refused with an alert, other kinds ignored.
    static void copyToClipboard(const std::shared_ptr<File>& file);

    // "mm:ss", or "hh:mm:ss" from one hour on.
    static std::string timeStringWithDuration(double seconds);

    static std::string GetUUID();

    // Thumbnails. With crop the picture fills a length-by-length square and is cut about its
    // centre; without, its longer side becomes `length`. One pixel per point.
    static QImage generateThumbnailForImage(const QImage& image, float withLongestSideOfLength, bool cropToSquare);
    // The file's picture, decoded at about the size needed and in its display orientation.
    static QImage generateThumbnailForImageFile(const std::shared_ptr<File>& file, float withLongestSideOfLength,
        bool cropToSquare);
    // The same for a picture file by path; touches no tree, so it runs on any thread.
    static QImage generateThumbnailForImageFile(const std::string& path, float withLongestSideOfLength, bool cropToSquare);
    // Writes the video's 100-point square thumbnail (a frame near 2 s) and sets its duration.
    // The length and crop arguments are not used. Blocks until the engine answers or gives up.
    static void generateThumbnailForVideoFile(const std::shared_ptr<File>& file, float withLongestSideOfLength,
        bool cropToSquare);

    // The loading overlay, topmost over the application window. There is at most one: a
    // second show reuses it with the new text; a hide drops it and the next show builds anew.
    static void showLoadingViewWithText(const std::string& text, bool needProgressBar);
    // Progress from 0 to 1 with its text; nothing happens without an overlay.
    static void setProgress(float progress, const std::string& withText);
    static void hideLoadingView();
};
