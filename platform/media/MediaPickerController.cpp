/*
 * Builds the picker and its list. The list gets a weak back reference and a copy of the library's
 * items, which are read once at construction. Picks and cancels reach the delegate only while it
 * still exists.
 */
#include "platform/media/MediaPickerController.h"

#include "platform/media/MediaItemListController.h"
#include "platform/media/MusicLibrary.h"

std::shared_ptr<MediaPickerController> MediaPickerController::create()
{
    auto list = std::make_shared<MediaItemListController>();
    auto picker = std::make_shared<MediaPickerController>(list);
    // The weak back reference can only be made from the shared_ptr that make_shared returns, so it
    // is set after construction.
    list->setPicker(picker);
    return picker;
}

MediaPickerController::MediaPickerController(std::shared_ptr<MediaItemListController> list)
    : NavigationController(list)
    , m_list(std::move(list))
    , m_items(MusicLibrary::items())
{
    m_list->setItems(m_items);
}

void MediaPickerController::pickItemAtIndex(int index)
{
    // An out-of-range index, such as -1 or the item count, reports nothing.
    if (index < 0 || index >= int(m_items.size()))
        return;
    auto self = std::static_pointer_cast<MediaPickerController>(sharedController());
    if (auto delegate = m_delegate.lock())
        delegate->mediaPickerDidPickMediaItems(self, { m_items[size_t(index)] });
}

void MediaPickerController::cancel()
{
    auto self = std::static_pointer_cast<MediaPickerController>(sharedController());
    if (auto delegate = m_delegate.lock())
        delegate->mediaPickerDidCancel(self);
}
