/*
 * Lays the data source's items out as selectable tiles in a scroll view and turns tile events into
 * delegate calls. Each rebuild throws away every tile and makes one per item, with the tile's tag
 * equal to its index in m_thumbsArray. A drag exchanges two tiles by swapping both their tags and
 * their array slots, so that rule keeps holding. A rebuild asked for while a touch is tracked is
 * put off through m_updatePending until contentTouchDidFinish. A width change seen in
 * layoutSubviews also starts a rebuild.
 */
#include "Classes/CustomUI/DMThumbnailControl.h"

#include "Classes/Common/DataModel/BaseEntity.h"
#include "Classes/CustomUI/DMThumbnailControlDataSource.h"
#include "Classes/CustomUI/ScrollViewContent.h"
#include "Classes/CustomUI/SelectableThumbView.h"
#include "Classes/CustomUI/ThumbnailGridLayout.h"
#include "Classes/CustomUI/TileDragRule.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>

std::shared_ptr<DMThumbnailControl> DMThumbnailControl::create(const QRectF& frame)
{
    auto control = std::make_shared<DMThumbnailControl>(CreationToken {}, frame);
    // The content view reports tile events back to this control, which it can only reference once
    // the shared pointer exists.
    control->m_contentView->setDelegate(control);
    return control;
}

DMThumbnailControl::DMThumbnailControl(CreationToken, const QRectF& frame)
    : BaseDMControl(frame)
{
    setBackgroundColor(Qt::white);
    m_scrollView = std::make_shared<ScrollView>(QRectF(QPointF(0, 0), frame.size()));
    m_scrollView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // A drag in edit mode moves a tile; scrolling must not take the touch away from it.
    m_scrollView->setCanCancelContentTouches(false);
    addSubview(m_scrollView);
    // The content view holds the tiles; each rebuild resizes it to the grid's content size.
    m_contentView = std::make_shared<ScrollViewContent>(m_scrollView->bounds());
    m_scrollView->addSubview(m_contentView);
}

void DMThumbnailControl::setMode(int mode)
{
    BaseDMControl::setMode(mode);
    // Entering edit mode starts with nothing ticked; leaving it keeps the list, though tiles
    // rebuilt in browse mode show no ticks.
    if (mode == DMControlModeEdit)
        selectedItems().clear();
    // Rebuilds so the tiles show or drop their ticks.
    reloadData();
}

void DMThumbnailControl::reloadData()
{
    updateContent();
}

void DMThumbnailControl::reloadItem(const std::shared_ptr<BaseEntity>& item)
{
    // Only the tile's own views change, so a drag in progress keeps its tile.
    for (const auto& tile : m_thumbsArray) {
        // A null item matches no tile.
        if (item && tile->entity() == item)
            tile->refreshThumbnail();
    }
}

void DMThumbnailControl::updateContent()
{
    rebuildTiles();
}

void DMThumbnailControl::rebuildTiles()
{
    // Rebuilding now would remove the tile under the user's finger, so the flag replays the
    // rebuild when the touch ends.
    if (m_contentView->isTrackingTouch()) {
        m_updatePending = true;
        return;
    }
    m_updatePending = false;

    for (auto& tile : m_thumbsArray)
        tile->removeFromSuperview();
    m_thumbsArray.clear();

    auto dataSource = m_dataSource.lock();
    // Without a data source both counts are zero.
    const int itemsInRow = dataSource ? dataSource->numberOfItemsInRowInDMThumbnailControl(*this) : 0;
    const int count = dataSource ? dataSource->numberOfItemsInDMThumbnailControl(*this) : 0;
    const QSizeF visibleSize = m_scrollView->bounds().size();
    // Remembered so that layoutSubviews can tell when the width has changed since this layout.
    m_layoutWidth = visibleSize.width();
    const auto layout = ThumbnailGridLayout::compute(itemsInRow, count, visibleSize);
    m_distanceToExchange = layout.tileSide();

    const auto& frames = layout.tileFrames();
    m_thumbsArray.reserve(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        auto item = dataSource->itemForIndex(int(i), *this);
        auto tile = std::make_shared<SelectableThumbView>(frames[i], item);
        // The tag is the tile's index; moveView keeps it equal to the tile's slot in
        // m_thumbsArray.
        tile->setTag(int(i));
        // Rebuilt while editing, a tile shows whether its item is still ticked, so the
        // selection never holds an item the user cannot see ticked.
        if (mode() == DMControlModeEdit && item)
            tile->setIsSelected(std::find(selectedItems().begin(), selectedItems().end(), item) != selectedItems().end());
        m_contentView->addSubview(tile);
        m_thumbsArray.push_back(tile);
    }
    // The content view and the scroll extent both take the grid's full size, so every row can be
    // scrolled to.
    m_scrollView->setContentSize(layout.contentSize());
    m_contentView->setFrame(QRectF(QPointF(0, 0), layout.contentSize()));
}

void DMThumbnailControl::layoutSubviews()
{
    BaseDMControl::layoutSubviews();
    // The browser lays the grid out when it shows it; a screen in front of it may turn the
    // interface and back meanwhile, and the grid's width follows by its autoresizing only.
    if (m_layoutWidth && m_scrollView->bounds().width() != *m_layoutWidth)
        rebuildTiles();
}

void DMThumbnailControl::contentTouchDidFinish()
{
    // Rebuilding also clears the flag.
    if (m_updatePending)
        rebuildTiles();
}

void DMThumbnailControl::viewWasSelected(const std::shared_ptr<SelectableThumbView>& view)
{
    // The tile's own item: it is what the user touched, even if the items changed under it.
    const auto& item = view->entity();
    auto delegate = this->delegate();
    if (!item || !delegate)
        return;
    if (mode() != DMControlModeEdit) {
        delegate->itemWasSelected(item);
        return;
    }
    // If the delegate refuses, the tile stays as it is; either way the selection is then brought
    // in step with the tile.
    if (delegate->canSelectItem(item))
        view->setIsSelected(!view->isSelected());
    auto& selection = selectedItems();
    auto found = std::find(selection.begin(), selection.end(), item);
    // A tile just ticked adds its item once and a tile just unticked removes it, so the selection
    // never holds duplicates.
    if (view->isSelected() && found == selection.end())
        selection.push_back(item);
    else if (!view->isSelected() && found != selection.end())
        selection.erase(found);
}

void DMThumbnailControl::viewWasLongPressed(const std::shared_ptr<SelectableThumbView>& view)
{
    // Holds do nothing while editing.
    if (mode() == DMControlModeEdit)
        return;
    auto delegate = this->delegate();
    if (delegate && view->entity())
        delegate->itemWasLongPressed(view->entity());
}

bool DMThumbnailControl::moveView(const std::shared_ptr<SelectableThumbView>& view, int direction, const QPointF& startPoint)
{
    auto dataSource = m_dataSource.lock();
    const int from = view->tag();
    // Rejects a tile whose tag no longer matches its slot, such as one from an earlier rebuild.
    if (!dataSource || from < 0 || from >= int(m_thumbsArray.size()) || m_thumbsArray[from] != view)
        return false;
    const int itemsInRow = dataSource->numberOfItemsInRowInDMThumbnailControl(*this);
    // TileDragRule picks the neighbour in the drag direction, or none at the grid's edge.
    auto target = TileDragRule::exchangeTarget(from, MoveDirection(direction), itemsInRow, int(m_thumbsArray.size()));
    if (!target)
        return false;

    auto other = m_thumbsArray[*target];
    // The tags are swapped before the array, so both agree again once the swap below is done.
    view->setTag(*target);
    other->setTag(from);
    // The dragged tile takes the other tile's frame and the other moves to where the drag began;
    // after tiles 0 and 1 exchange, the dragged tile is tagged 1.
    View::animateWithDuration(kExchangeDuration, [&] {
        view->setFrame(other->frame());
        other->setCenter(startPoint);
    });
    // The array follows the tags, so m_thumbsArray[i] again has tag i.
    std::swap(m_thumbsArray[from], m_thumbsArray[*target]);
    if (auto delegate = this->delegate())
        delegate->moveItemAtIndex(from, *target);
    return true;
}
