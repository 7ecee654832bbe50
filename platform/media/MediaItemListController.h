#pragma once

// The list inside the music-library picker: one row per item (title, and whether it is a song
// or a music video) and a "Cancel" button; it hands taps to its picker.

#include "platform/media/MediaItem.h"
#include "platform/ui/TableViewController.h"

#include <memory>
#include <vector>

class MediaPickerController;

class MediaItemListController : public TableViewController {
public:
    MediaItemListController();

    void setPicker(const std::weak_ptr<MediaPickerController>& picker) { m_picker = picker; }
    void setItems(std::vector<MediaItem> items) { m_items = std::move(items); }

    void viewDidLoad() override;
    int numberOfRowsInSection(TableView&, int) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;

private:
    std::weak_ptr<MediaPickerController> m_picker;
    std::vector<MediaItem> m_items;
};
