/*
 * Builds and lays out the lock screen's zone view. boxFrame centres the box and zoneFrames cuts
 * the rest of the view into eight zones around it; both work from a size alone, so the constructor
 * and layoutSubviews produce the same frames. create does the wiring that needs a shared pointer:
 * the HUD's delegate and each zone's touch-up action, which reaches btnPressed through a weak
 * reference. btnPressed maps the tapped button back to its letter and reports it to the delegate.
 * In edit mode a red dashed guide image is painted, and it is repainted when the size changes.
 */
#include "Classes/TouchSequence/EnterTouchSequenceView.h"

#include "Classes/TouchSequence/EnterTouchSequenceHelper.h"
#include "Classes/TouchSequence/EnterTouchSequenceViewDelegate.h"
#include "Classes/TouchSequence/RQProgressHUD.h"

#include "platform/core/LocalizedStrings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

#include <QPainter>
#include <QPen>

namespace {

// The guide image is drawn at twice the point size so it stays sharp in snapshots.
constexpr double GuideImageScale = 2.0;
// In points; the dash length below is also in points and is divided by this width when set on the
// pen.
constexpr double GuideLineWidth = 5;
constexpr double GuideDash = 10;
// The lines run this far outside the box so the zone borders show between the dashes.
constexpr double GuideOffset = 3;

}

QRectF EnterTouchSequenceView::boxFrame(const QSizeF& size)
{
    // Example: a 320 by 480 view gives a box at (95, 185); a width of 321 gives x = 191 / 2 =
    // 95.5, kept unrounded.
    return { (size.width() - BoxWidth) / 2, (size.height() - BoxHeight) / 2, BoxWidth, BoxHeight };
}

std::array<QRectF, EnterTouchSequenceView::ZoneCount> EnterTouchSequenceView::zoneFrames(const QSizeF& size)
{
    auto box = boxFrame(size);
    // Edges in order: view edge, box edge, box edge, view edge; zone (row, column) spans between
    // neighbouring entries.
    double columns[] = { 0, box.left(), box.right(), size.width() };
    double rows[] = { 0, box.top(), box.bottom(), size.height() };
    std::array<QRectF, ZoneCount> frames;
    int index = 0;
    // Row-major order with the centre skipped gives A B C, D E, F G H, the order letterForZone
    // uses. Example: index 3 ("D") is row 1, column 0, from x 0 to box.left() and from y box.top()
    // to box.bottom().
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1)
                continue; // the box
            frames[index++] = QRectF(QPointF(columns[column], rows[row]), QPointF(columns[column + 1], rows[row + 1]));
        }
    }
    return frames;
}

std::shared_ptr<EnterTouchSequenceView> EnterTouchSequenceView::create(const QRectF& frame, int mode)
{
    auto view = std::make_shared<EnterTouchSequenceView>(frame, mode);
    view->m_HUD->setDelegate(view);
    std::weak_ptr<EnterTouchSequenceView> weakView = view;
    for (auto& zone : view->m_zones) {
        // The weak capture keeps the buttons, which the view owns, from owning the view in turn.
        zone->addTarget(ControlEventTouchUpInside, [weakView](Control& sender) {
            if (auto self = weakView.lock())
                self->btnPressed(sender);
        });
    }
    return view;
}

EnterTouchSequenceView::EnterTouchSequenceView(const QRectF& frame, int mode)
    : View(frame)
    , m_mode(mode)
{
    m_HUD = std::make_shared<RQProgressHUD>(boxFrame(bounds().size()));
    addSubview(m_HUD);

    auto frames = zoneFrames(bounds().size());
    for (int index = 0; index < ZoneCount; ++index) {
        auto zone = std::make_shared<Button>(frames[index], ButtonType::Custom);
        zone->setTitleColor(Qt::gray, ControlStateNormal);
        // With the highlighted title transparent, a zone's letter disappears while it is pressed.
        zone->setTitleColor(Qt::transparent, ControlStateHighlighted);
        addSubview(zone);
        m_zones[index] = zone;
    }
    if (m_mode == EnterTouchSequenceModeEdit)
        drawDottedLines();
    // Recording the size built for lets the first layout pass skip a size that has not changed.
    m_laidOutSize = bounds().size();
}

void EnterTouchSequenceView::layoutSubviews()
{
    View::layoutSubviews();
    const QSizeF size = bounds().size();
    // Only a real size change rebuilds the frames and the guide image, so repeated layout passes
    // do no work.
    if (size == m_laidOutSize)
        return;
    m_laidOutSize = size;
    // The HUD is gone once hudWasHidden has run; the box then has nothing to place.
    if (m_HUD)
        m_HUD->setFrame(boxFrame(size));
    auto frames = zoneFrames(size);
    for (int index = 0; index < ZoneCount; ++index)
        m_zones[index]->setFrame(frames[index]);
    // The guide image is a bitmap of the old size, so it is removed and painted again; in lock
    // mode there is none and nothing is drawn.
    if (m_guideLines) {
        m_guideLines->removeFromSuperview();
        drawDottedLines();
    }
}

void EnterTouchSequenceView::setNeedShowTitles(bool show)
{
    // Since m_needShowTitles starts false, setNeedShowTitles(false) on a new view sets no titles
    // at all.
    if (show == m_needShowTitles)
        return;
    m_needShowTitles = show;
    for (int index = 0; index < ZoneCount; ++index) {
        auto title = show ? letterForZone(index) : std::string();
        m_zones[index]->setTitle(title, ControlStateNormal);
        m_zones[index]->setTitle(title, ControlStateHighlighted);
    }
}

void EnterTouchSequenceView::setIsHideAsMode(bool hideAs)
{
    // No early return: every call restyles the view and ends by showing the HUD, whichever look.
    m_isHideAsMode = hideAs;
    if (hideAs) {
        m_HUD->setLabelText(std::nullopt);
        setBackgroundColor(Qt::black);
        m_HUD->setMode(RQProgressHUDModeSmallSpinner);
    } else {
        m_HUD->setLabelText(localizedString("TSLoading"));
        setBackgroundColor(Qt::white);
        m_HUD->setMode(RQProgressHUDModeLargeSpinner);
    }
    m_HUD->show(false);
}

void EnterTouchSequenceView::btnPressed(Control& button)
{
    for (int index = 0; index < ZoneCount; ++index) {
        // The sender is matched by identity to find its index; a control that is no zone is
        // ignored.
        if (m_zones[index].get() != &button)
            continue;
        // The delegate may take this view off the screen; keep it alive for the call.
        auto protector = sharedView();
        if (auto delegate = m_delegate.lock())
            delegate->buttonWasPressed(*this, letterForZone(index));
        return;
    }
}

void EnterTouchSequenceView::hudWasHidden()
{
    if (m_HUD)
        m_HUD->removeFromSuperview();
    // After this, HUD() returns null and layoutSubviews leaves the box alone.
    m_HUD.reset();
}

void EnterTouchSequenceView::drawDottedLines()
{
    QSizeF size = bounds().size();
    // Example: a 320 by 480 view gives a 640 by 960 pixel image; the painter is scaled back so the
    // lines are drawn in points.
    QImage pixels((size * GuideImageScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    {
        QPainter painter(&pixels);
        painter.scale(GuideImageScale, GuideImageScale);
        QPen pen(QColor(255, 0, 0));
        pen.setWidthF(GuideLineWidth);
        pen.setCapStyle(Qt::SquareCap);
        // Qt measures dashes in pen widths.
        pen.setDashPattern({ GuideDash / GuideLineWidth, GuideDash / GuideLineWidth });
        pen.setDashOffset(0);
        painter.setPen(pen);
        auto box = boxFrame(size);
        // The vertical pair sits 3 points outside the box's left and right edges and runs from y =
        // 3 to the bottom; the horizontal pair below does the same above and below the box.
        painter.drawLine(QPointF(box.left() - GuideOffset, GuideOffset), QPointF(box.left() - GuideOffset, size.height()));
        painter.drawLine(QPointF(box.right() + GuideOffset, GuideOffset), QPointF(box.right() + GuideOffset, size.height()));
        painter.drawLine(QPointF(GuideOffset, box.top() - GuideOffset), QPointF(size.width(), box.top() - GuideOffset));
        painter.drawLine(QPointF(GuideOffset, box.bottom() + GuideOffset), QPointF(size.width(), box.bottom() + GuideOffset));
    }
    m_guideLines = std::make_shared<ImageView>(bounds());
    m_guideLines->setImage(Image(pixels, GuideImageScale));
    addSubview(m_guideLines);
}
