#pragma once

// The watched-progress mark of the movie list's cells: a dark translucent disc inside a
// one-point white ring, with a white wedge that starts at the top and covers the fraction
// `progress` of the circle (turning towards the left, as the phone's arc call drew it). The
// circle fills the smaller side of the view.

#include "platform/ui/ProgressView.h"

class PLNXCircularProgressView : public ProgressView {
public:
    explicit PLNXCircularProgressView(const QRectF& frame = {});

    void drawRect(QPainter& painter, const QRectF& rect) override;
};
