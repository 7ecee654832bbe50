#pragma once

// The music-library picker: a navigation screen listing the library's songs and music videos
// by title, with "Cancel". A tap on a row picks that item (one item at a time) and reports it
// to the delegate; Cancel reports the cancellation. The list is read from the library when the
// picker is made.

#include "platform/media/MediaItem.h"
#include "platform/media/MediaPickerControllerDelegate.h"
#include "platform/ui/NavigationController.h"

#include <memory>
#include <string>
#include <vector>

class MediaItemListController;

class MediaPickerController : public NavigationController {
public:
    static std::shared_ptr<MediaPickerController> create();

    std::shared_ptr<MediaPickerControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<MediaPickerControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::vector<MediaItem>& items() const { return m_items; }
    const std::shared_ptr<MediaItemListController>& listController() const { return m_list; }

    void pickItemAtIndex(int index);
    void cancel();

    explicit MediaPickerController(std::shared_ptr<MediaItemListController> list);

private:
    std::shared_ptr<MediaItemListController> m_list;
    std::vector<MediaItem> m_items;
    std::weak_ptr<MediaPickerControllerDelegate> m_delegate;
};
