#pragma once

// A PDF shown as a column of pages on a grey ground, each page fitted to the view's width (or
// at its own size). A page is rendered only when it comes into view, at the pixel size the
// screen needs, and only the most recently drawn pages are kept: a long document costs no more
// memory than a short one, and jumping to its end renders none of the pages in between.

#include "platform/web/WebContent.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QPdfDocument;

class PdfContent : public WebContent {
public:
    // Space around and between pages, in points.
    static constexpr double pageSpacing = 6;
    // Page pictures kept: more than a screen shows at once (a few short landscape pages) and
    // few enough to stay small; at twice the screen's scale a fitted page takes about 2 MB.
    static constexpr size_t maximumCachedPages = 8;
    // And at most this many bytes of them beyond the pages in view: a page zoomed four times
    // takes some 30 MB.
    static constexpr qsizetype maximumCachedBytes = 48 * 1024 * 1024;
    // Longer side of a page picture, in pixels: a huge page at its own size is drawn scaled
    // up from this rather than allocated whole.
    static constexpr int maximumPagePixels = 4096;

    // nullptr, with `error` set, when the file cannot be read as a PDF with pages. Any thread
    // may load; the content belongs to the main thread. A hostile file can hang the PDF
    // library here: load only what the document helper has opened first.
    static std::unique_ptr<PdfContent> load(const std::string& path, std::string& error);
    // Why a document did not load, from the PDF library's error code.
    static std::string describeError(int error);
    ~PdfContent() override;

    int pageCount() const;
    // Where a page lies in the content, after layout.
    QRectF pageFrame(int page) const;
    // How many page pictures were rendered so far, and how many are kept now.
    int renderedPageCount() const { return m_renderedPages; }
    size_t cachedPageCount() const { return m_cache.size(); }

    QSizeF layout(double width, bool fitToWidth) override;
    void draw(QPainter& painter, const QRectF& visibleRect, double pixelsPerPoint) override;

private:
    struct CachedPage {
        int page { 0 };
        QSize pixels;
        QImage image;
        uint64_t lastUse { 0 };
    };

    explicit PdfContent(std::unique_ptr<QPdfDocument> document);
    const QImage& pageImage(int page, const QSize& pixels);
    void evictPagesBeyond(size_t keep);

    std::unique_ptr<QPdfDocument> m_document;
    std::vector<QRectF> m_frames;
    std::vector<CachedPage> m_cache;
    uint64_t m_drawCount { 0 };
    int m_renderedPages { 0 };
};
