/*
 * Feeds the picker's table: each row shows one stored item's title and, as its detail, "Music
 * Video" or "Song". A row tap and the Cancel button both go to the picker through a weak
 * reference, so the list never keeps the picker alive.
 */
#include "platform/media/MediaItemListController.h"

#include "platform/media/MediaPickerController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"

namespace {

constexpr const char* kCellIdentifier = "MediaItemCell";

}

MediaItemListController::MediaItemListController()
{
    setTitle("Songs");
}

void MediaItemListController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    // This reference is read when the view loads, so setPicker must come first; otherwise the
    // button holds an empty reference and does nothing.
    std::weak_ptr<MediaPickerController> picker = m_picker;
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel, [picker](BarButtonItem&) {
        if (auto owner = picker.lock())
            owner->cancel();
    }));
}

int MediaItemListController::numberOfRowsInSection(TableView&, int)
{
    return int(m_items.size());
}

std::shared_ptr<TableViewCell> MediaItemListController::cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, kCellIdentifier);
    // A row outside the stored items keeps whatever text the reused or new cell already had.
    if (indexPath.row >= 0 && indexPath.row < int(m_items.size())) {
        const MediaItem& item = m_items[size_t(indexPath.row)];
        cell->textLabel()->setText(item.title);
        cell->detailTextLabel()->setText(item.type == MediaItemType::MusicVideo ? "Music Video" : "Song");
    }
    return cell;
}

void MediaItemListController::didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath)
{
    // The row index is passed on unchecked; the picker ignores indices out of range.
    if (auto picker = m_picker.lock())
        picker->pickItemAtIndex(indexPath.row);
}
