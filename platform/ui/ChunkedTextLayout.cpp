/*
 * Cuts a text into chunks, estimates each chunk's height from its characters, and lays a chunk
 * out, one QTextLayout per paragraph piece, only when drawing, the caret, a tap or a region asks
 * for its geometry. Chunk tops are running sums of heights, kept in m_tops and recomputed lazily
 * from the first stale index that invalidateTops records; each layout or edit that changes a
 * height marks the tops after it stale. Past maximumLaidOutChunks, the least recently used other
 * chunk loses its pieces but keeps its measured height. An edit recuts only the chunks it touches
 * and shifts the starts of those after.
 */
#include "platform/ui/ChunkedTextLayout.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {
// The line width of a text that does not wrap: wider than any line it will hold.
constexpr double unboundedWidth = 1e6;
}

ChunkedTextLayout::ChunkedTextLayout(const QString& text)
    : m_text(text)
{
    m_option.setWrapMode(QTextOption::NoWrap);
    // The font metrics come first: reset() estimates every chunk's height from them.
    measureFont();
    reset();
}

ChunkedTextLayout::~ChunkedTextLayout() = default;

void ChunkedTextLayout::measureFont()
{
    QTextLayout probe(QStringLiteral("x"), m_font);
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setLineWidth(unboundedWidth);
    probe.endLayout();
    m_lineHeight = line.height();
    // The estimate scales characters by this width, so it is held at 1 or more.
    m_averageCharWidth = std::max(1.0, QFontMetricsF(m_font).averageCharWidth());
}

void ChunkedTextLayout::setFont(const QFont& font)
{
    m_font = font;
    measureFont();
    // Every estimate and every measured height depends on the font, so all are redone.
    reestimate();
}

void ChunkedTextLayout::setAlignment(Qt::Alignment alignment)
{
    m_option.setAlignment(alignment);
    // Alignment moves lines sideways only, so heights stay measured; just the layouts go.
    dropLayouts();
}

void ChunkedTextLayout::setWidth(double width)
{
    width = std::max(0.0, width);
    if (width == m_width)
        return;
    // Only a change between wrapping and not wrapping recuts, as chunkEnd keeps a long paragraph
    // whole when lines don't wrap: going from 0 to 300 recuts, from 300 to 400 only estimates
    // again.
    const bool wrappingChanges = (width > 0) != (m_width > 0);
    m_width = width;
    m_option.setWrapMode(width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // Paragraphs are cut into chunks only where lines wrap anyway.
    if (wrappingChanges)
        reset();
    else
        reestimate();
}

void ChunkedTextLayout::reset()
{
    m_chunks = cut(0, int(m_text.size()), true);
    m_laidOutCount = 0;
    invalidateTops(0);
}

void ChunkedTextLayout::textReplaced(int location, int removed, int added)
{
    if (m_chunks.empty()) {
        reset();
        return;
    }
    // The chunks the old range touches, both ends included: deleting a paragraph end joins
    // the chunk it ends with the next one.
    const int first = chunkForPosition(location);
    const int last = chunkForPosition(location + removed);
    const int delta = added - removed;
    const int from = m_chunks[size_t(first)].start;
    // The end of the last touched chunk in the new text: with two chunks of 2048 at 0 and 2048,
    // deleting 10 characters at 100 gives from 0 and to 2038.
    const int to = m_chunks[size_t(last)].start + m_chunks[size_t(last)].length + delta;
    // The touched chunks leave, so their layouts no longer count toward the cap.
    for (int k = first; k <= last; ++k)
        if (!m_chunks[size_t(k)].pieces.empty())
            --m_laidOutCount;
    // When the last touched chunk is the final one, the empty line after a closing paragraph end
    // is recut too.
    std::vector<Chunk> fresh = cut(from, to, last + 1 == int(m_chunks.size()));
    const auto firstIt = m_chunks.begin() + first;
    m_chunks.erase(firstIt, m_chunks.begin() + last + 1);
    m_chunks.insert(m_chunks.begin() + first, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    // Chunks after the new ones keep their text, moved by delta.
    for (size_t k = size_t(first) + fresh.size(); k < m_chunks.size(); ++k)
        m_chunks[k].start += delta;
    invalidateTops(first);
    // Geometry is always answered from some chunk: should a region be cut to nothing, start over.
    if (m_chunks.empty())
        reset();
}

std::vector<ChunkedTextLayout::Chunk> ChunkedTextLayout::cut(int from, int to, bool toTheEnd) const
{
    std::vector<Chunk> chunks;
    for (int position = from; position < to;) {
        const int end = chunkEnd(position, to);
        Chunk chunk;
        chunk.start = position;
        chunk.length = end - position;
        chunk.height = estimatedHeight(position, chunk.length);
        chunks.push_back(std::move(chunk));
        position = end;
    }
    // The line after a final paragraph end (or of an empty text) is a chunk of its own, so
    // that the caret has a place there.
    if (toTheEnd && (to == 0 || m_text[to - 1] == u'\n')) {
        Chunk chunk;
        chunk.start = to;
        chunk.height = estimatedHeight(to, 0);
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

int ChunkedTextLayout::chunkEnd(int from, int to) const
{
    // A range short enough is one chunk, whatever it holds.
    if (to - from <= maximumChunkLength)
        return to;
    const QChar* text = m_text.constData();
    const QChar* limit = text + from + maximumChunkLength;
    // The first paragraph end that makes the chunk long enough…
    const QChar* newline = std::find(text + from + targetChunkLength - 1, limit, u'\n');
    if (newline != limit)
        return int(newline - text) + 1;
    // …else the last one before that.
    for (const QChar* at = text + from + targetChunkLength - 2; at >= text + from; --at)
        if (*at == u'\n')
            return int(at - text) + 1;
    if (m_width <= 0) {
        // Lines do not wrap: a paragraph stays whole, however long.
        const QChar* end = text + to;
        newline = std::find(limit, end, u'\n');
        return newline == end ? to : int(newline - text) + 1;
    }
    // One paragraph longer than a chunk: cut after a space in the chunk's second half, where
    // the line would likely wrap anyway…
    for (const QChar* at = limit - 1; at >= text + from + maximumChunkLength / 2; --at)
        if (*at == u' ' || *at == u'\t')
            return int(at - text) + 1;
    // …else between two characters, never inside one.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text + from, maximumChunkLength + 1);
    finder.setPosition(maximumChunkLength);
    int length = maximumChunkLength;
    if (!finder.isAtBoundary()) {
        const qsizetype boundary = finder.toPreviousBoundary();
        // A boundary at 0, or none, keeps the full length, so the chunk is never empty.
        if (boundary > 0)
            length = int(boundary);
    }
    // A surrogate pair split at the cut is stepped back by one, so its high half moves into the
    // next chunk.
    if (text[from + length - 1].isHighSurrogate())
        --length;
    return from + length;
}

int ChunkedTextLayout::pieceEnd(int start, int end, int* next) const
{
    const QChar* text = m_text.constData();
    const QChar* newline = std::find(text + start, text + end, u'\n');
    // For the characters a, b, CR, LF, c, d from 0 to 6 this answers 2 and sets next to 4; from 4
    // it answers 6 and sets next to -1.
    if (newline == text + end) {
        *next = -1;
        return end;
    }
    const int at = int(newline - text);
    *next = at + 1;
    return at > start && text[at - 1] == u'\r' ? at - 1 : at;
}

double ChunkedTextLayout::estimatedHeight(int start, int length) const
{
    const int end = start + length;
    double lines = 0;
    for (int position = start;;) {
        int next = -1;
        const int pieceLength = pieceEnd(position, end, &next) - position;
        // Unwrapped, each piece is one line; wrapped, its width in average characters over the
        // line width, rounded up, at least 1: 250 characters at 8 over 600 give 3.33, so 4 lines.
        lines += m_width > 0 ? std::max(1.0, std::ceil(pieceLength * m_averageCharWidth / m_width)) : 1.0;
        // A paragraph end that is the range's last character opens no piece here: the line after
        // it starts the next chunk.
        if (next < 0 || next >= end)
            break;
        position = next;
    }
    return lines * m_lineHeight;
}

void ChunkedTextLayout::reestimate()
{
    for (auto& chunk : m_chunks) {
        chunk.pieces.clear();
        // Heights become estimates again: the measured ones belonged to the old width or font.
        chunk.measured = false;
        chunk.height = estimatedHeight(chunk.start, chunk.length);
    }
    m_laidOutCount = 0;
    invalidateTops(0);
}

void ChunkedTextLayout::dropLayouts()
{
    for (auto& chunk : m_chunks)
        chunk.pieces.clear();
    m_laidOutCount = 0;
}

void ChunkedTextLayout::layoutChunk(int index)
{
    Chunk& chunk = m_chunks[size_t(index)];
    // Recency is bumped even for a chunk already laid out, so the one least recently asked for is
    // dropped first.
    chunk.lastUse = ++m_useCounter;
    if (!chunk.pieces.empty())
        return;
    QTextOption option = m_option;
    // Unwrapped lines are laid at unboundedWidth, where any other alignment would place the text
    // far from the left edge.
    if (m_width <= 0)
        option.setAlignment(Qt::AlignLeft);
    const int end = chunk.start + chunk.length;
    double y = 0;
    for (int position = chunk.start;;) {
        int next = -1;
        const int stop = pieceEnd(position, end, &next);
        Piece piece;
        piece.offset = position - chunk.start;
        piece.length = stop - position;
        piece.top = y;
        piece.drawn = PrecomposedText(m_text.mid(position, piece.length), m_font);
        piece.layout = std::make_unique<QTextLayout>(piece.drawn.drawn(), m_font);
        piece.layout->setTextOption(option);
        piece.layout->setCacheEnabled(true);
        piece.layout->beginLayout();
        double height = 0;
        for (QTextLine line = piece.layout->createLine(); line.isValid(); line = piece.layout->createLine()) {
            line.setLineWidth(m_width > 0 ? m_width : unboundedWidth);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        piece.layout->endLayout();
        // An empty paragraph still takes one line.
        piece.height = std::max(height, m_lineHeight);
        y += piece.height;
        chunk.pieces.push_back(std::move(piece));
        if (next < 0 || next >= end)
            break;
        position = next;
    }
    ++m_laidOutCount;
    // Tops below move only when the height was an estimate or actually changes.
    if (!chunk.measured || chunk.height != y) {
        chunk.height = y;
        chunk.measured = true;
        invalidateTops(index + 1);
    }
    // `index` is kept, so the chunk the caller is about to read keeps its pieces.
    if (m_laidOutCount > maximumLaidOutChunks)
        dropOldestLayout(index);
}

void ChunkedTextLayout::dropOldestLayout(int keep)
{
    Chunk* oldest = nullptr;
    for (size_t k = 0; k < m_chunks.size(); ++k) {
        Chunk& chunk = m_chunks[k];
        if (int(k) != keep && !chunk.pieces.empty() && (!oldest || chunk.lastUse < oldest->lastUse))
            oldest = &chunk;
    }
    if (oldest) {
        oldest->pieces.clear();
        --m_laidOutCount;
    }
}

// m_topsValid counts the leading chunks whose tops are right; the minimum keeps the earliest stale
// index.
void ChunkedTextLayout::invalidateTops(int from) { m_topsValid = std::min(m_topsValid, size_t(std::max(0, from))); }

void ChunkedTextLayout::ensureTops()
{
    const size_t count = m_chunks.size();
    m_tops.resize(count);
    // A running sum from the first stale top: heights 40, 60 and 20 give tops 0, 40 and 100 and a
    // height of 120.
    for (size_t k = m_topsValid; k < count; ++k)
        m_tops[k] = k == 0 ? 0 : m_tops[k - 1] + m_chunks[k - 1].height;
    m_topsValid = count;
    m_height = count == 0 ? 0 : m_tops[count - 1] + m_chunks[count - 1].height;
}

double ChunkedTextLayout::height()
{
    ensureTops();
    return m_height;
}

double ChunkedTextLayout::idealWidth()
{
    double widest = 0;
    for (size_t k = 0; k < m_chunks.size(); ++k) {
        layoutChunk(int(k));
        for (const auto& piece : m_chunks[k].pieces)
            for (int line = 0; line < piece.layout->lineCount(); ++line)
                widest = std::max(widest, piece.layout->lineAt(line).naturalTextWidth());
    }
    return widest;
}

int ChunkedTextLayout::chunkForPosition(int position) const
{
    // The last chunk starting at or before the position: with starts 0 and 2048, position 2048
    // falls in chunk 1 and 2047 in chunk 0.
    auto after = std::upper_bound(m_chunks.begin(), m_chunks.end(), position, [](int p, const Chunk& chunk) { return p < chunk.start; });
    return std::max(0, int(after - m_chunks.begin()) - 1);
}

int ChunkedTextLayout::chunkAtY(double y)
{
    ensureTops();
    // The last chunk whose top is at or above y; a y past the end gives the last chunk, a negative
    // one chunk 0.
    auto after = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    return std::max(0, int(after - m_tops.begin()) - 1);
}

const ChunkedTextLayout::Piece& ChunkedTextLayout::pieceForPosition(const Chunk& chunk, int position) const
{
    const int offset = position - chunk.start;
    auto after = std::upper_bound(chunk.pieces.begin(), chunk.pieces.end(), offset, [](int o, const Piece& piece) { return o < piece.offset; });
    return after == chunk.pieces.begin() ? chunk.pieces.front() : *(after - 1);
}

double ChunkedTextLayout::layoutRegion(double top, double bottom)
{
    double moved = 0;
    while (!m_chunks.empty()) {
        const int first = chunkAtY(top);
        // What the reader has seen: the first chunk in the region that was laid out before.
        int anchor = -1;
        for (size_t k = size_t(first); k < m_chunks.size() && m_tops[k] < bottom; ++k) {
            if (m_chunks[k].measured) {
                anchor = int(k);
                break;
            }
        }
        if (anchor > first) {
            // Chunks come into view above it: lay them out and keep it where it shows.
            const double anchorOnScreen = m_tops[size_t(anchor)] - top;
            for (int k = first; k < anchor; ++k)
                layoutChunk(k);
            ensureTops();
            // With the anchor's top at 1000 and the region's at 900, it shows 100 down; if the
            // chunks above grow by 50, its top becomes 1050 and the region moves down 50 to keep
            // that 100.
            const double shift = m_tops[size_t(anchor)] - anchorOnScreen - top;
            top += shift;
            bottom += shift;
            moved += shift;
            // The region's top may now lie in another chunk never laid out.
            continue;
        }
        // Tops are brought up to date before each test, since laying out the previous chunk may
        // have moved them.
        for (size_t k = size_t(first); k < m_chunks.size(); ++k) {
            ensureTops();
            if (m_tops[k] >= bottom)
                break;
            layoutChunk(int(k));
        }
        break;
    }
    return moved;
}

QRectF ChunkedTextLayout::caretRect(int position, double caretWidth)
{
    position = std::clamp(position, 0, int(m_text.size()));
    const int index = chunkForPosition(position);
    layoutChunk(index);
    ensureTops();
    const Chunk& chunk = m_chunks[size_t(index)];
    const Piece& piece = pieceForPosition(chunk, position);
    const int inPiece = piece.drawn.drawnPosition(std::clamp(position - chunk.start - piece.offset, 0, piece.length));
    QTextLine line = piece.layout->lineForTextPosition(inPiece);
    // When no line holds the position, the piece's last line is used; a piece with no lines at all
    // gets a caret at its left, one line high.
    if (!line.isValid() && piece.layout->lineCount() > 0)
        line = piece.layout->lineAt(piece.layout->lineCount() - 1);
    const double top = m_tops[size_t(index)] + piece.top;
    if (!line.isValid())
        return { 0, top, caretWidth, m_lineHeight };
    return { line.cursorToX(inPiece), top + line.y(), caretWidth, line.height() };
}

int ChunkedTextLayout::positionAtPoint(const QPointF& point)
{
    // Below the text: its end, as a tap under the last line puts the caret there.
    if (point.y() >= height())
        return int(m_text.size());
    // height() above made the tops valid; a y under 0 is read as the top.
    const int index = chunkAtY(std::max(0.0, point.y()));
    layoutChunk(index);
    ensureTops();
    const Chunk& chunk = m_chunks[size_t(index)];
    const double y = point.y() - m_tops[size_t(index)];
    // The last piece whose top is at or above y, and within it the last line whose top is; a y
    // between two lines goes to the one above.
    const Piece* piece = &chunk.pieces.front();
    for (const auto& candidate : chunk.pieces)
        if (candidate.top <= y)
            piece = &candidate;
    QTextLine line = piece->layout->lineAt(0);
    for (int k = 1; k < piece->layout->lineCount(); ++k)
        if (piece->layout->lineAt(k).y() <= y - piece->top)
            line = piece->layout->lineAt(k);
    // The cursor is found in the drawn form, mapped back to a text position, then clamped to the
    // piece.
    const int inPiece = line.isValid() ? piece->drawn.textPosition(line.xToCursor(point.x())) : 0;
    return chunk.start + piece->offset + std::clamp(inPiece, 0, piece->length);
}

void ChunkedTextLayout::draw(QPainter& painter, const QPointF& origin, const QRectF& visible, int selectionStart, int selectionEnd,
    const QColor& selectionColor)
{
    for (size_t k = size_t(chunkAtY(visible.top())); k < m_chunks.size(); ++k) {
        // Tops are brought up to date before each test, since laying out a chunk can move the ones
        // after it.
        ensureTops();
        if (m_tops[k] > visible.bottom())
            break;
        layoutChunk(int(k));
        ensureTops();
        const Chunk& chunk = m_chunks[k];
        for (const auto& piece : chunk.pieces) {
            const double top = m_tops[k] + piece.top;
            if (top + piece.height < visible.top() || top > visible.bottom())
                continue;
            QList<QTextLayout::FormatRange> selections;
            const int start = chunk.start + piece.offset;
            // The selection is clipped to the piece and its ends mapped into the drawn form; a
            // piece outside it gets no range.
            const int from = std::max(selectionStart, start);
            const int to = std::min(selectionEnd, start + piece.length);
            if (from < to) {
                QTextLayout::FormatRange range;
                range.start = piece.drawn.drawnPosition(from - start);
                range.length = piece.drawn.drawnPosition(to - start) - range.start;
                range.format.setBackground(selectionColor);
                selections.append(range);
            }
            piece.layout->draw(&painter, origin + QPointF(0, top), selections);
        }
    }
}
