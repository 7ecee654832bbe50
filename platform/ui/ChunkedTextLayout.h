#pragma once

// Lays out a plain text only where it is looked at, so that a text of many megabytes, or one
// paragraph of a megabyte, opens, scrolls and takes keystrokes at once.
//
// The text is cut into chunks of a few thousand characters: at paragraph ends where it can, and
// inside a very long paragraph after a space (or between two characters, failing one). A chunk
// is laid out, one QTextLayout per paragraph piece in it, only when something needs its
// geometry: drawing, the caret, a tap. Until then its height is an estimate from its characters;
// laying it out makes the height exact, and it stays exact when the layout is later dropped
// (at most maximumLaidOutChunks keep theirs). An edit cuts again and estimates only the chunks
// it touches.
//
// Traps:
// - Heights change as chunks are laid out. `layoutRegion` keeps what the reader has already
//   seen in place and answers how far the region's top had to move for that; the caller moves
//   its viewport by as much.
// - A chunk boundary inside a paragraph is a line break, so a very long paragraph wraps a
//   little differently than it would in one piece.
// - "\r\n" ends a paragraph as "\n" does; the "\r" is kept in the text but never laid out.
// - A piece is laid out in its drawn form (PrecomposedText), which may be shorter than the
//   text: every position going into or coming out of a QTextLayout is mapped.

#include "platform/ui/PrecomposedText.h"

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextOption>
#include <cstdint>
#include <memory>
#include <vector>

class QColor;
class QPainter;
class QTextLayout;

class ChunkedTextLayout {
public:
    // A chunk ends at the first paragraph end after targetChunkLength characters; a paragraph
    // is cut when no paragraph end comes within maximumChunkLength. Big enough that a screenful
    // of text lies in one or two chunks, small enough that laying one out takes a millisecond.
    static constexpr int targetChunkLength = 2048;
    static constexpr int maximumChunkLength = 4096;
    // Layouts kept: several screens' worth, a few megabytes of glyphs at most.
    static constexpr int maximumLaidOutChunks = 48;

    // `text` is the document's own string; it must outlive the layout, and every change to it
    // is reported here (reset, textReplaced) before the next question.
    explicit ChunkedTextLayout(const QString& text);
    ~ChunkedTextLayout();
    ChunkedTextLayout(const ChunkedTextLayout&) = delete;
    ChunkedTextLayout& operator=(const ChunkedTextLayout&) = delete;

    void setFont(const QFont& font);
    void setAlignment(Qt::Alignment alignment);
    // Wrap width; 0 or less: no wrapping, a paragraph is one line.
    void setWidth(double width);

    // The whole text was replaced.
    void reset();
    // [location, location + removed) of the old text is now `added` characters.
    void textReplaced(int location, int removed, int added);

    // The height of the whole text, estimated where it was never laid out.
    double height();
    // The widest line; lays out everything, so it is meant for short texts (fields).
    double idealWidth();
    // Lays out every chunk that shows between `top` and `bottom`. Content already laid out
    // there stays where it was: answers how far `top` must move for that (mostly 0).
    double layoutRegion(double top, double bottom);

    QRectF caretRect(int position, double caretWidth);
    int positionAtPoint(const QPointF& point);
    // Draws what lies in `visible` (in layout coordinates) with its top left at `origin`, the
    // characters [selectionStart, selectionEnd) on `selectionColor`.
    void draw(QPainter& painter, const QPointF& origin, const QRectF& visible, int selectionStart, int selectionEnd,
        const QColor& selectionColor);

    int chunkCount() const { return int(m_chunks.size()); }
    int laidOutChunkCount() const { return m_laidOutCount; }

private:
    // One paragraph, or the part of one that lies in a chunk.
    struct Piece {
        int offset { 0 }; // from the chunk's start
        int length { 0 }; // without the paragraph end
        double top { 0 }; // from the chunk's top
        double height { 0 };
        // What the layout holds: the piece's text in its drawn form, and the map of positions.
        PrecomposedText drawn;
        std::unique_ptr<QTextLayout> layout;
    };
    struct Chunk {
        int start { 0 };
        int length { 0 }; // with its paragraph end, if it has one
        double height { 0 };
        // The height came from a layout (at the current width and font), not an estimate.
        bool measured { false };
        uint64_t lastUse { 0 };
        std::vector<Piece> pieces; // empty unless laid out
    };

    void measureFont();
    // Cuts [from, to) of the text into chunks; `from` is a chunk boundary, `to` one or, with
    // `toTheEnd`, the text's end.
    std::vector<Chunk> cut(int from, int to, bool toTheEnd) const;
    int chunkEnd(int from, int to) const;
    double estimatedHeight(int start, int length) const;
    // Where the paragraph piece that starts at `start` ends (before its "\n" or "\r\n"), and
    // where the next one starts; -1 when it runs to `end`.
    int pieceEnd(int start, int end, int* next) const;
    void reestimate();
    void dropLayouts();
    void layoutChunk(int index);
    void dropOldestLayout(int keep);
    void ensureTops();
    void invalidateTops(int from);
    int chunkForPosition(int position) const;
    int chunkAtY(double y);
    const Piece& pieceForPosition(const Chunk& chunk, int position) const;

    const QString& m_text;
    QFont m_font;
    QTextOption m_option;
    double m_width { 0 };
    double m_lineHeight { 0 };
    double m_averageCharWidth { 0 };
    std::vector<Chunk> m_chunks;
    std::vector<double> m_tops;
    size_t m_topsValid { 0 };
    double m_height { 0 };
    int m_laidOutCount { 0 };
    uint64_t m_useCounter { 0 };
};
