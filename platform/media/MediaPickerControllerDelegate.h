#pragma once

#include "platform/media/MediaItem.h"

#include <memory>
#include <vector>

class MediaPickerController;

// What the music-library picker reports. The picker does not close itself: the delegate
// dismisses it.
class MediaPickerControllerDelegate {
public:
    virtual ~MediaPickerControllerDelegate() = default;
    virtual void mediaPickerDidPickMediaItems(const std::shared_ptr<MediaPickerController>& mediaPicker,
        const std::vector<MediaItem>& mediaItemCollection) = 0;
    virtual void mediaPickerDidCancel(const std::shared_ptr<MediaPickerController>& mediaPicker) = 0;
};
