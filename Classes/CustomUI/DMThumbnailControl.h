#pragma once

// The vault browser's thumbnail grid: a vertically scrolling grid of square tiles, one per
// item, n to a row as the data source says (4 in the small grid, 3 in the large one).
//
// Browse mode: a tap opens an item, a one-second hold opens its menu. Edit mode: a tap ticks
// or unticks an item (fixed folders excepted, as the delegate decides) and a drag exchanges a
// tile with its neighbour, which the delegate turns into a new folder order.
//
// Every reload and mode change rebuilds all tiles, and so does a layout at another width than
// the tiles were made for (the grid shown again after the device turned), so the rows always
// fit the width the grid is shown at. A rebuild asked for while a finger is on
// the grid waits for that touch to end: the tile under the finger must stay the one the drag
// moves (the delegate reloads the grid from inside an exchange).
//
// Invariant after every layout and exchange: the tile at position i of thumbsArray has tag i
// and shows the data source's item i.

#include "Classes/CustomUI/BaseDMControl.h"
#include "Classes/CustomUI/ScrollViewContentDelegate.h"

#include <memory>
#include <optional>
#include <vector>

class DMThumbnailControlDataSource;
class ScrollView;
class ScrollViewContent;
class SelectableThumbView;

class DMThumbnailControl : public BaseDMControl, public ScrollViewContentDelegate {
public:
    // Length of the exchange animation.
    static constexpr double kExchangeDuration = 0.2;

private:
    struct CreationToken {
        explicit CreationToken() = default;
    };

public:
    // The content view keeps the grid as its (weak) delegate, which needs the grid's own
    // shared pointer: grids are made only through create().
    static std::shared_ptr<DMThumbnailControl> create(const QRectF& frame);
    DMThumbnailControl(CreationToken, const QRectF& frame);

    std::shared_ptr<DMThumbnailControlDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<DMThumbnailControlDataSource>& dataSource) { m_dataSource = dataSource; }

    void setMode(int mode) override;
    void reloadData() override;
    void reloadItem(const std::shared_ptr<BaseEntity>& item) override;
    void updateContent();
    void layoutSubviews() override;

    const std::vector<std::shared_ptr<SelectableThumbView>>& thumbsArray() const { return m_thumbsArray; }
    const std::shared_ptr<ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<ScrollViewContent>& contentView() const { return m_contentView; }

    // ScrollViewContentDelegate
    void viewWasSelected(const std::shared_ptr<SelectableThumbView>& view) override;
    void viewWasLongPressed(const std::shared_ptr<SelectableThumbView>& view) override;
    bool canMove() override { return mode() == DMControlModeEdit; }
    bool moveView(const std::shared_ptr<SelectableThumbView>& view, int direction, const QPointF& startPoint) override;
    int distanceToExchange() override { return m_distanceToExchange; }
    void contentTouchDidFinish() override;

private:
    // Rebuilds now unless a touch is being tracked; then once that touch is over.
    void rebuildTiles();

    std::shared_ptr<ScrollViewContent> m_contentView;
    std::shared_ptr<ScrollView> m_scrollView;
    std::vector<std::shared_ptr<SelectableThumbView>> m_thumbsArray;
    int m_distanceToExchange { 0 };
    // The scroll view's width the tiles were laid out for; none before the first layout.
    std::optional<double> m_layoutWidth;
    std::weak_ptr<DMThumbnailControlDataSource> m_dataSource;
    bool m_updatePending { false };
};
