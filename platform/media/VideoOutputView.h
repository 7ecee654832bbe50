#pragma once

// The view a media player draws its pictures into: black, with the latest picture fitted into
// its bounds keeping the picture's aspect. The player puts one into the view it is given as
// drawable and hands it each decoded picture on the main thread.

#include "platform/media/VideoPicture.h"
#include "platform/ui/View.h"

#include <QImage>

#include <cstdint>

class VideoOutputView : public View {
public:
    explicit VideoOutputView(const QRectF& frame = {});

    // Main thread: the picture to show from now on.
    void showPicture(const VideoPicture& picture);
    // The picture shown, as RGB at its own size.
    QImage picture() const { return m_picture.toImage(); }
    // Pictures handed to the view so far.
    uint64_t picturesShown() const { return m_picturesShown; }

    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    VideoPicture m_picture;
    uint64_t m_picturesShown { 0 };
    // The picture last drawn, turned into RGB at the size it was drawn, for drawing it again.
    QImage m_drawn;
    uint64_t m_drawnPicture { 0 };
};
