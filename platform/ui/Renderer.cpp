/*
 * Paints views and the whole screen with QPainter. renderView applies a view's transform into its
 * superview and calls renderContents, which fades, fills, clips and calls the view's drawRect. It
 * then recurses into the subviews through renderView before stroking the border. Each level saves
 * and restores the painter, so no state leaks to siblings. snapshot and snapshotScreen wrap these
 * calls in a new image, and renderScreen draws the windows over black with the status bar on top.
 */
#include "platform/ui/Renderer.h"

#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StatusBarClock.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// Views whose presentation alpha is below this are not drawn, and neither are their subviews.
constexpr double invisibleAlpha = 0.001;

QPainterPath boundsShape(const QRectF& bounds, double cornerRadius)
{
    QPainterPath path;
    if (cornerRadius > 0)
        path.addRoundedRect(bounds, cornerRadius, cornerRadius);
    else
        path.addRect(bounds);
    return path;
}
}

void Renderer::renderView(QPainter& painter, View& view)
{
    if (view.isHidden() || view.presentationAlpha() < invisibleAlpha)
        return;
    painter.save();
    // Combined with the current transform (the true argument), so nested views accumulate their
    // ancestors' transforms.
    painter.setTransform(view.presentationTransformToSuperview(), true);
    renderContents(painter, view);
    painter.restore();
}

void Renderer::renderContents(QPainter& painter, View& view)
{
    double alpha = view.presentationAlpha();
    if (view.isHidden() || alpha < invisibleAlpha)
        return;
    // Keeps the view alive until this call returns, even if something run during drawing drops its
    // other owners.
    auto keepAlive = view.weak_from_this().lock();
    painter.save();
    // Multiplied into the inherited opacity: a half-transparent view inside another
    // half-transparent one draws at a quarter.
    painter.setOpacity(painter.opacity() * alpha);
    QRectF bounds = view.presentationBounds();
    QPainterPath shape = boundsShape(bounds, view.cornerRadius());

    QColor background = view.presentationBackgroundColor();
    // A pattern image takes precedence over the background color.
    if (!view.backgroundPattern().isNull())
        painter.fillPath(shape, QBrush(view.backgroundPattern()));
    else if (background.alpha() > 0)
        painter.fillPath(shape, background);

    // This clip to the possibly rounded shape also holds for the subviews, until the final
    // restore.
    if (view.clipsToBounds())
        painter.setClipPath(shape, Qt::IntersectClip);

    // drawRect alone is always clipped to the bounds rectangle; the inner save lets subviews draw
    // outside unless the view clips to bounds.
    painter.save();
    painter.setClipRect(bounds, Qt::IntersectClip);
    view.drawRect(painter, bounds);
    painter.restore();

    // A local copy, so subviews added or removed while drawing don't disturb the loop.
    auto subviews = view.subviews();
    for (auto& subview : subviews)
        renderView(painter, *subview);

    if (view.borderWidth() > 0) {
        // The border ignores every clip so it is drawn whole, over the subviews.
        painter.setClipping(false);
        QPen pen(view.borderColor(), view.borderWidth());
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The pen is centered on the path, so insetting by half its width keeps the stroke inside
        // the bounds; the corner radius shrinks by the same amount, floored at 0.
        double inset = view.borderWidth() / 2;
        QRectF inner = bounds.adjusted(inset, inset, -inset, -inset);
        if (view.cornerRadius() > 0)
            painter.drawRoundedRect(inner, std::max(0.0, view.cornerRadius() - inset), std::max(0.0, view.cornerRadius() - inset));
        else
            painter.drawRect(inner);
    }
    painter.restore();
}

namespace {
void prepare(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}
}

QImage Renderer::snapshot(View& view, double scale)
{
    view.layoutIfNeeded();
    QRectF bounds = view.presentationBounds();
    // Each side is rounded up and is at least 1 pixel: bounds of 100.2 x 0 at scale 2 give a 201 x
    // 1 image.
    QImage image(QSize(std::max(1, int(std::ceil(bounds.width() * scale))), std::max(1, int(std::ceil(bounds.height() * scale)))),
        QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    prepare(painter);
    // Scaled first, then translated by the bounds origin in points, so the bounds' top-left lands
    // at the image's corner.
    painter.scale(scale, scale);
    painter.translate(-bounds.topLeft());
    renderContents(painter, view);
    painter.end();
    return image;
}

void Renderer::renderScreen(QPainter& painter)
{
    prepare(painter);
    painter.fillRect(Screen::bounds(), Qt::black);
    // Windows are laid out and drawn in the order the application lists them, each later one over
    // the earlier ones.
    for (auto& window : Application::shared().windows()) {
        window->layoutIfNeeded();
        renderView(painter, *window);
    }
    drawStatusBar(painter);
}

void Renderer::drawStatusBar(QPainter& painter)
{
    auto& application = Application::shared();
    if (application.isStatusBarHidden())
        return;
    QRectF bar = application.statusBarFrame();
    painter.save();
    QColor text = Qt::white;
    switch (application.statusBarStyle()) {
    case StatusBarStyle::Default: {
        QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
        gradient.setColorAt(0, QColor(235, 235, 235));
        gradient.setColorAt(1, QColor(190, 190, 190));
        painter.fillRect(bar, gradient);
        text = Qt::black;
        break;
    }
    case StatusBarStyle::BlackTranslucent:
        painter.fillRect(bar, QColor(0, 0, 0, 128));
        break;
    case StatusBarStyle::BlackOpaque:
        painter.fillRect(bar, Qt::black);
        break;
    }
    painter.setPen(text);
    painter.setFont(Font::boldSystemFont(14).qfont());
    painter.drawText(bar, Qt::AlignCenter, StatusBarClock::text());
    // A battery: an outline and a full charge.
    QRectF battery(bar.right() - 30, bar.top() + 6, 22, 9);
    painter.setPen(QPen(text, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(battery);
    painter.fillRect(battery.adjusted(2, 2, -2, -2), text);
    // The small nub on the battery's right end.
    painter.fillRect(QRectF(battery.right(), battery.top() + 3, 2, 3), text);
    painter.restore();
}

QImage Renderer::snapshotScreen(double scale)
{
    const QSizeF screen = Screen::bounds().size();
    // Here the size is truncated rather than rounded up as in snapshot.
    QImage image(QSize(int(screen.width() * scale), int(screen.height() * scale)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.scale(scale, scale);
    renderScreen(painter);
    painter.end();
    return image;
}

bool Renderer::writePNG(const QImage& image, const std::string& path)
{
    return image.save(QString::fromStdString(path), "PNG");
}
