#pragma once

// The lock screen's view: a central 130 by 110 point box (the progress overlay, looking like
// an application still loading) surrounded by eight invisible tap zones lettered "A" to "H":
//
//     A | B | C          x0 = (W - 130) / 2, y0 = (H - 110) / 2, not rounded;
//     D |box| E          the zones share the box's columns and rows and run to the edges.
//     F | G | H
//
// Taps on the box belong to no zone. In edit mode (the tap-code recorder) the zones show their
// letters and red dashed guide lines mark their borders; the guide image takes no touches.
// The hide-behind look is black with a small spinner and no text, the normal look white with
// a large spinner and the "TSLoading" text.

#include "Classes/TouchSequence/RQProgressHUDDelegate.h"

#include "platform/ui/View.h"

#include <array>
#include <memory>
#include <string>

class Button;
class Control;
class EnterTouchSequenceViewDelegate;
class ImageView;
class RQProgressHUD;

class EnterTouchSequenceView : public View, public RQProgressHUDDelegate {
public:
    static constexpr double BoxWidth = 130;
    static constexpr double BoxHeight = 110;
    static constexpr int ZoneCount = 8;

    // The box's frame and the zones' frames ("A" to "H") for a view of this size.
    static QRectF boxFrame(const QSizeF& size);
    static std::array<QRectF, ZoneCount> zoneFrames(const QSizeF& size);
    static std::string letterForZone(int index) { return std::string(1, char('A' + index)); }

    // Builds the zones, the box and, in edit mode, the guide lines, and wires the zones' taps
    // and the box to the view. The constructor is for create() only.
    static std::shared_ptr<EnterTouchSequenceView> create(const QRectF& frame, int mode);
    EnterTouchSequenceView(const QRectF& frame, int mode);

    int mode() const { return m_mode; }

    bool needShowTitles() const { return m_needShowTitles; }
    void setNeedShowTitles(bool show);
    bool isHideAsMode() const { return m_isHideAsMode; }
    void setIsHideAsMode(bool hideAs);

    std::shared_ptr<EnterTouchSequenceViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<EnterTouchSequenceViewDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::array<std::shared_ptr<Button>, ZoneCount>& zones() const { return m_zones; }
    std::shared_ptr<RQProgressHUD> HUD() const { return m_HUD; }
    std::shared_ptr<ImageView> guideLines() const { return m_guideLines; }

    void btnPressed(Control& button);
    void hudWasHidden() override;
    // The zones, the box and the guide lines follow the view's size: the recorder's screen
    // gets its final height only after its zones were made.
    void layoutSubviews() override;

private:
    void drawDottedLines();

    std::array<std::shared_ptr<Button>, ZoneCount> m_zones;
    std::shared_ptr<RQProgressHUD> m_HUD;
    std::shared_ptr<ImageView> m_guideLines;
    int m_mode { 0 };
    bool m_needShowTitles { false };
    std::weak_ptr<EnterTouchSequenceViewDelegate> m_delegate;
    bool m_isHideAsMode { false };
    QSizeF m_laidOutSize;
};
