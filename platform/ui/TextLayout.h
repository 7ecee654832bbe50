#pragma once

// Lays out and draws plain text the way the phone's labels do: lines broken at words (or at
// any character), explicit line breaks kept, at most a number of lines (0: as many as fit),
// the last shown line truncated at its head, middle or tail, or clipped, when text is left
// over. Labels, buttons and text fields share it.

#include "platform/ui/Font.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <string>
#include <vector>

class QPainter;

enum class TextAlignment { Left, Center, Right };
enum class LineBreakMode { WordWrap, CharacterWrap, Clip, HeadTruncation, TailTruncation, MiddleTruncation };

class TextLayout {
public:
    struct Line {
        QString text; // in its drawn form (PrecomposedText)
        double width { 0 };
    };

    // Lines of the text within `width` (0 or less: no width limit), at most `maxLines` (0: no limit).
    static std::vector<Line> lines(const std::string& text, const Font& font, double width, int maxLines, LineBreakMode mode);
    // The size the lines need (whole points).
    static QSizeF measure(const std::string& text, const Font& font, double width, int maxLines, LineBreakMode mode);
    // Draws the text centred vertically in `rect`, as many lines as `maxLines` and the rect's height allow.
    static void draw(QPainter& painter, const std::string& text, const Font& font, const QRectF& rect, TextAlignment alignment,
        LineBreakMode mode, int maxLines, const QColor& color);
    static double lineHeight(const Font& font);
};
