#pragma once

// One loaded document inside a web view: it lays itself out for the view's width and draws
// the part of itself that is in view.

#include <QRectF>
#include <QSizeF>

class QPainter;

class WebContent {
public:
    virtual ~WebContent() = default;

    // Lays the content out for a view `width` points wide and answers the content size. With
    // `fitToWidth` pages are scaled to the width; without, they keep their own size.
    virtual QSizeF layout(double width, bool fitToWidth) = 0;
    // Draws what lies in `visibleRect` (content coordinates). `pixelsPerPoint` is the scale of
    // the device being painted on, so pictures are made sharp for it and no larger.
    virtual void draw(QPainter& painter, const QRectF& visibleRect, double pixelsPerPoint) = 0;
};
