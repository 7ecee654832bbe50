#pragma once

// What both movie-list cells show of a catalogued file, and how they refresh it:
// - the title;
// - the poster: nothing (or the cell's warning picture) for a file the engine must not touch
//   again or whose thumbnail timed out, else the thumbnail, else a spinning indicator while
//   the thumbnail is being made;
// - the watched-progress mark, hidden below a tenth;
// - the subtitle "duration - size - resolution", each part only when the file has it.

#include "platform/ui/Image.h"

#include <functional>
#include <memory>
#include <string>

class ActivityIndicatorView;
class ImageView;
class Label;
class PLNXCircularProgressView;
class QBFile;

class PLNXMovieCellContent {
public:
    // Below this watched fraction the progress mark is hidden.
    static constexpr double minimumShownProgress = 0.1;

    // "1:30:00 - 150.0MB - 1280x720": the duration in the engine's time text, the size in
    // millions of bytes with one decimal, the video track's size.
    static std::string subtitleForFile(const QBFile& file);
    static bool showsProgress(double lastPosition);

    std::shared_ptr<ImageView> posterImageView;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Label> subtitleLabel;
    std::shared_ptr<PLNXCircularProgressView> progressView;
    std::shared_ptr<ActivityIndicatorView> activityIndicator;

    // Shows `file` (a cell without a file shows nothing). `thumbnail` gives the poster of a
    // file whose thumbnail exists; `unsafePoster` is shown for a file the engine gave up on.
    void refresh(const std::shared_ptr<QBFile>& file, const std::function<Image(QBFile&)>& thumbnail, const Image& unsafePoster = {});
};
