/*
 * Fills one cell's shared views from a file. refresh blanks everything when there is no file.
 * Otherwise it sets the title, chooses between warning picture, thumbnail and spinner, sets the
 * progress mark and shows or hides it, and builds the subtitle through subtitleForFile.
 */
#include "Pellucine/PLNXMovieCellContent.h"

#include "MediaLibrary/QBFile.h"
#include "Pellucine/PLNXCircularProgressView.h"
#include "platform/core/StringFormat.h"
#include "platform/media/MediaTime.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

std::string PLNXMovieCellContent::subtitleForFile(const QBFile& file)
{
    std::string subtitle;
    if (auto duration = file.duration())
        subtitle += formatString("%@ - ", MediaTime(*duration).stringValue());
    // Rounded to single precision before formatting, as the size always was: 150,000 bytes
    // read "0.2MB".
    const float megabytes = float(double(file.fileSizeInBytes()) / 1000000.0);
    // One decimal place: 1,234,567 bytes read "1.2MB".
    subtitle += formatString("%.01fMB", megabytes);
    // The resolution part is added only when the file has a video track.
    if (auto track = file.videoTrack())
        subtitle += formatString(" - %@x%@", std::to_string(track->integerForKey("width")), std::to_string(track->integerForKey("height")));
    return subtitle;
}

// Both sides are compared in single precision, so a position within float rounding of 0.1 still
// shows the mark.
bool PLNXMovieCellContent::showsProgress(double lastPosition) { return float(lastPosition) >= float(minimumShownProgress); }

void PLNXMovieCellContent::refresh(const std::shared_ptr<QBFile>& file, const std::function<Image(QBFile&)>& thumbnail,
    const Image& unsafePoster)
{
    // Stopped first so that only the no-thumbnail branch below runs the spinner.
    activityIndicator->stopAnimating();
    if (!file) {
        titleLabel->setText({});
        subtitleLabel->setText({});
        posterImageView->setImage({});
        progressView->setHidden(true);
        return;
    }
    titleLabel->setText(file->title());

    // The warning picture takes precedence even over a thumbnail that already exists.
    if (!file->isSafe() || file->thumbnailTimeouted()) {
        posterImageView->setImage(unsafePoster);
    } else if (file->hasThumbnail()) {
        posterImageView->setImage(thumbnail(*file));
    } else {
        activityIndicator->startAnimating();
        posterImageView->setImage({});
    }

    const float position = float(file->lastPosition());
    // The progress is set even when the mark stays hidden, so it is current if the mark shows
    // later.
    progressView->setProgress(position);
    progressView->setHidden(!showsProgress(position));

    subtitleLabel->setText(subtitleForFile(*file));
}
