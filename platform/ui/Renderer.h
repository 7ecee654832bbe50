#pragma once

// Draws view trees with QPainter. Each view is drawn with its presentation values (what an
// animation shows now): transformed into its superview, faded by its alpha, its background
// filled (rounded by its corner radius), its own drawRect clipped to its bounds, then its
// subviews in order (clipped when it clips to bounds), then its border. Hidden and fully
// transparent views are skipped with their subviews. Views are laid out before drawing.

#include <QImage>
#include <string>

class QPainter;
class View;

class Renderer {
public:
    // Draws the view into the painter's coordinates of its superview.
    static void renderView(QPainter& painter, View& view);
    // Draws the view's content and subviews in its own bounds coordinates.
    static void renderContents(QPainter& painter, View& view);

    // The view alone, at its bounds size times the scale.
    static QImage snapshot(View& view, double scale = 1.0);
    // The whole screen: every visible window by level and the status bar.
    static QImage snapshotScreen(double scale = 1.0);
    static void renderScreen(QPainter& painter);
    static void drawStatusBar(QPainter& painter);

    static bool writePNG(const QImage& image, const std::string& path);
};
