#pragma once

// The stand-in for the phone's web view, as far as the application uses it: it shows one local
// document, scrolled vertically.
// - PDF files: the pages in a column, rendered only while in view (PdfContent).
// - HTML pages: laid out by QTextDocument to the view's width (HtmlContent).
// - Word, Excel and PowerPoint documents: converted to PDF first (OfficeDocumentConverter),
//   whose private output folder goes with the web view or with the next load.
// Anything else, a URL that is not a local file, or a document that cannot be read fails the
// load.
//
// Opening a document never holds the main thread: a PDF is first opened by the document
// helper, in its own process and with a deadline (pdfCheckSeconds), and only a PDF that opened
// there is loaded here, on a worker thread; office documents are converted in that helper too.
// The view keeps drawing and answering touches while a load runs.
//
// PDF pages zoom as on the phone: a double tap zooms in around the tapped point (doubleTapZoom)
// and a second one back out to the fitted width; two fingers pinch between the fitted width and
// maximumZoom around the point between them; one finger drags the zoomed page in both
// directions. Zoomed pages are laid out and rendered at the larger size, so text stays sharp.
//
// loadRequest answers at once; the delegate hears webViewDidStartLoad and then either
// webViewDidFinishLoad or webViewDidFailLoadWithError on later run-loop turns. Web views are
// made with std::make_shared (the reports find the view through a weak reference).

#include "platform/ui/ScrollView.h"
#include "platform/web/WebViewError.h"

#include <QUrl>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HtmlContent;
class OfficeDocumentConverter;
class PdfContent;
class WebContent;
class WebViewDelegate;

class WebView : public ScrollView {
public:
    // Opening and laying out a PDF in the helper takes well under a second even for a long
    // document; a busy machine may take a few. Longer is a document built to hang the library.
    static constexpr double pdfCheckSeconds = 30;
    // Zoom of PDF pages over their fitted width: a double tap's step, and the pinch's limit
    // (a fitted page's body text, about 5 points, reads at 10 and 20 points).
    static constexpr double doubleTapZoom = 2;
    static constexpr double maximumZoom = 4;

    explicit WebView(const QRectF& frame = {});
    ~WebView() override;

    void loadRequest(const QUrl& url);
    // An HTML page given as text, its pictures and style sheets looked up beneath `baseUrl`.
    void loadHTMLString(const std::string& html, const QUrl& baseUrl);
    // Stops the load in progress; its delegate hears nothing more about it.
    void stopLoading();
    bool isLoading() const { return m_loading; }
    const QUrl& url() const { return m_url; }

    // Pages scaled to the view's width (the default is off, as on the phone).
    bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setScalesPageToFit(bool scales);

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<WebViewDelegate> delegate() const { return m_delegate.lock(); }

    // What is shown: a PDF (also a converted document) or an HTML page; null otherwise.
    PdfContent* pdfContent() const;
    HtmlContent* htmlContent() const;
    // The office conversion's private folder; empty when there is none.
    std::string conversionFolder() const;

    // 1 when the pages fit the width.
    double pageZoom() const { return m_pageZoom; }
    // Zooms PDF pages to `zoom` (clamped) keeping the content under `anchor` (a point in the
    // view's frame, from its top left) where it is.
    void zoomPages(double zoom, const QPointF& anchor);

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    void startLoad(uint64_t load);
    void showPdf(uint64_t load, const std::string& path);
    void loadCheckedPdf(uint64_t load, const std::string& path);
    void show(uint64_t load, std::unique_ptr<WebContent> content);
    void fail(uint64_t load, const std::string& error);
    void fail(uint64_t load, WebViewError error);
    // Runs `step` on a later run-loop turn if this view still exists and `load` is current.
    void later(uint64_t load, std::function<void(WebView&)> step);
    void layoutContent();
    // A point of the view's frame (from its top left) where a touch is.
    QPointF anchorOf(const Touch& touch) const;
    void forgetTouches(const TouchSet& touches);
    void pinchStep();
    void endPinch();

    QUrl m_url;
    bool m_loading { false };
    bool m_scalesPageToFit { false };
    uint64_t m_load { 0 };
    // The document helper's request for the current load, 0 when none.
    uint64_t m_helperRequest { 0 };
    double m_laidOutWidth { -1 };
    double m_pageZoom { 1 };
    // Fingers on the view, in the order they came down; a pinch while there are two.
    std::vector<std::shared_ptr<Touch>> m_fingers;
    bool m_pinching { false };
    double m_pinchStartDistance { 0 };
    double m_pinchStartZoom { 1 };
    // The content point between the fingers when the pinch began, at zoom 1.
    QPointF m_pinchAnchor;
    std::weak_ptr<WebViewDelegate> m_delegate;
    // Declared before the content: a converted PDF is closed before its folder is removed.
    std::unique_ptr<OfficeDocumentConverter> m_converter;
    std::unique_ptr<WebContent> m_content;
};
