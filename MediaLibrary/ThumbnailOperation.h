#pragma once

// Renders one frame of a file through the media engine and keeps it as the file's thumbnail.
// No frame within the deadline marks the file's thumbnail as timed out; a later frame clears
// the mark.

#include "MediaLibrary/QBFileOperation.h"

#include <QImage>

class ThumbnailOperation : public QBFileOperation {
public:
    using QBFileOperation::QBFileOperation;

    // The shorter side of a thumbnail, in pixels: enough for a list cell on a dense screen
    // without keeping whole video frames on disk.
    static constexpr int thumbnailShortSide = 240;
    // Where the frame is taken when the length is unknown (a shorter video gives its first).
    static constexpr double defaultFrameTimeSeconds = 10.0;

protected:
    void prepare(QBFile& file) override;
    void runEngine(const std::string& path, std::stop_token stop) override;
    void apply(QBFile& file) override;
    QBFileWorkQueue& owningQueue() override;

private:
    double m_frameTime { defaultFrameTimeSeconds };
    QImage m_frame;
};
