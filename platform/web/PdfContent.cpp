/*
 * Draws a loaded QPdfDocument as the column of frames computed by layout(), which must run before
 * draw. draw picks the frames meeting the visible rectangle, gets each picture from pageImage at
 * the needed pixel size, then trims the cache; m_drawCount stamps each pass so the trim can tell
 * pages just drawn from older ones.
 */
#include "platform/web/PdfContent.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPdfDocument>

#include <algorithm>
#include <cmath>

namespace {

const QColor groundColor(0x8a, 0x8d, 0x93);

} // namespace

std::string PdfContent::describeError(int error)
{
    // The int is one of QPdfDocument's error codes; any code not listed gets the general message.
    switch (QPdfDocument::Error(error)) {
    case QPdfDocument::Error::FileNotFound:
        return "The document could not be found.";
    case QPdfDocument::Error::InvalidFileFormat:
        return "The document is damaged or is not a PDF file.";
    case QPdfDocument::Error::IncorrectPassword:
        return "The document is protected by a password.";
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return "The document's protection is not supported.";
    default:
        return "The document could not be read.";
    }
}

PdfContent::PdfContent(std::unique_ptr<QPdfDocument> document)
    : m_document(std::move(document))
{
}

PdfContent::~PdfContent() = default;

std::unique_ptr<PdfContent> PdfContent::load(const std::string& path, std::string& error)
{
    // Created without a parent, as Qt moves only parentless objects to another thread.
    auto document = std::make_unique<QPdfDocument>(nullptr);
    const QPdfDocument::Error result = document->load(QString::fromStdString(path));
    if (result != QPdfDocument::Error::None) {
        error = describeError(int(result));
        return nullptr;
    }
    // A file that loads but has no pages is refused, so layout never works on an empty document.
    if (document->pageCount() <= 0) {
        error = "The document has no pages.";
        return nullptr;
    }
    // Loaded on a worker thread, drawn on the main thread.
    if (QCoreApplication::instance())
        document->moveToThread(QCoreApplication::instance()->thread());
    return std::unique_ptr<PdfContent>(new PdfContent(std::move(document)));
}

int PdfContent::pageCount() const { return m_document->pageCount(); }

QRectF PdfContent::pageFrame(int page) const
{
    return page >= 0 && page < int(m_frames.size()) ? m_frames[page] : QRectF();
}

QSizeF PdfContent::layout(double width, bool fitToWidth)
{
    const int count = pageCount();
    m_frames.clear();
    m_frames.reserve(count);
    // In a view 400 points wide, a 612 by 792 point page fitted to the width becomes 388 by about
    // 502, centred at 6 in content 400 wide.
    const double fittedWidth = std::max(1.0, width - 2 * pageSpacing);
    double widest = 0;
    double y = pageSpacing;
    for (int page = 0; page < count; ++page) {
        QSizeF size = m_document->pagePointSize(page);
        // A page without a size still takes a place, as a square.
        if (size.width() < 1 || size.height() < 1)
            size = QSizeF(fittedWidth, fittedWidth);
        if (fitToWidth)
            size = QSizeF(fittedWidth, size.height() * fittedWidth / size.width());
        m_frames.emplace_back(pageSpacing, y, size.width(), size.height());
        widest = std::max(widest, size.width());
        y += size.height() + pageSpacing;
    }
    // Narrow pages sit in the middle of a wider view.
    const double contentWidth = std::max(width, widest + 2 * pageSpacing);
    for (QRectF& frame : m_frames)
        frame.moveLeft((contentWidth - frame.width()) / 2);
    return QSizeF(contentWidth, y);
}

void PdfContent::draw(QPainter& painter, const QRectF& visibleRect, double pixelsPerPoint)
{
    ++m_drawCount;
    painter.fillRect(visibleRect, groundColor);
    // Frames run down the column in order: skip to the first page reaching into view.
    auto first = std::lower_bound(m_frames.begin(), m_frames.end(), visibleRect.top(),
        [](const QRectF& frame, double top) { return frame.bottom() < top; });
    size_t visiblePages = 0;
    for (auto it = first; it != m_frames.end() && it->top() <= visibleRect.bottom(); ++it) {
        if (!it->intersects(visibleRect))
            continue;
        ++visiblePages;
        const QRectF& frame = *it;
        double scale = pixelsPerPoint;
        // A 3000 by 4000 point page at 2 pixels per point would be 8000 pixels tall; scale drops
        // to 1.024, giving 3072 by 4096.
        const double longer = std::max(frame.width(), frame.height()) * scale;
        if (longer > maximumPagePixels)
            scale *= maximumPagePixels / longer;
        const QSize pixels(std::max(1, int(std::ceil(frame.width() * scale))), std::max(1, int(std::ceil(frame.height() * scale))));
        painter.fillRect(frame, Qt::white);
        painter.drawImage(frame, pageImage(int(it - m_frames.begin()), pixels));
    }
    // Every page in view stays even when more than maximumCachedPages are visible.
    evictPagesBeyond(std::max(maximumCachedPages, visiblePages));
}

const QImage& PdfContent::pageImage(int page, const QSize& pixels)
{
    // Matched on pixel size too, so after a zoom the page is rendered afresh and the old picture
    // ages out.
    for (CachedPage& cached : m_cache) {
        if (cached.page == page && cached.pixels == pixels) {
            cached.lastUse = m_drawCount;
            return cached.image;
        }
    }
    ++m_renderedPages;
    m_cache.push_back({ page, pixels, m_document->render(page, pixels), m_drawCount });
    return m_cache.back().image;
}

void PdfContent::evictPagesBeyond(size_t keep)
{
    // Newest first, so this pass's pages lead the list and the loop can stop at the first older
    // page that does not fit.
    std::sort(m_cache.begin(), m_cache.end(), [](const CachedPage& a, const CachedPage& b) { return a.lastUse > b.lastUse; });
    // Pages drawn just now always stay; older ones while they fit the count and the bytes
    // (zoomed pages are large).
    size_t kept = 0;
    qsizetype bytes = 0;
    for (const CachedPage& cached : m_cache) {
        bytes += cached.image.sizeInBytes();
        // Bytes count the current pages too: with 40 MB in view, an older 10 MB page is dropped.
        if (cached.lastUse != m_drawCount && (kept >= keep || bytes > maximumCachedBytes))
            break;
        ++kept;
    }
    m_cache.resize(kept);
}
