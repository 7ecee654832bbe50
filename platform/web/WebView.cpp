/*
 * Shows one local document in a scroll view and runs each load as a chain of main-thread steps
 * tagged with a load number. loadRequest and loadHTMLString bump that number through stopLoading,
 * then startLoad picks a route by extension: a PDF is checked by the shared document helper and
 * then opened on a one-thread work queue, an HTML file is read at once, and an office file is
 * converted and its PDF sent down the PDF route. Each callback locks a weak reference and drops
 * its work once m_load has moved on, so a stopped or replaced load never touches the content or
 * the delegate. Layout reruns only when the zoomed width changes, and the touch handlers track
 * fingers to drive double-tap and pinch zoom of PDF pages.
 */
#include "platform/web/WebView.h"

#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/core/WorkQueue.h"
#include "platform/web/DocumentHelper.h"
#include "platform/web/HtmlContent.h"
#include "platform/web/OfficeDocumentConverter.h"
#include "platform/web/PdfContent.h"
#include "platform/web/WebViewDelegate.h"

#include <QPainter>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace {

enum class DocumentKind { Pdf, Html, Office, Unsupported };

// Lower-cases the extension first, so "Notes.PDF" and "page.HTM" match; pdf and html are tested
// before the converter is asked, so those never go to conversion, and anything the converter
// refuses is Unsupported.
DocumentKind kindOf(const std::string& path)
{
    std::string extension = FileSystem::pathExtension(path);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 become in a signed char.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == "pdf")
        return DocumentKind::Pdf;
    if (extension == "html" || extension == "htm")
        return DocumentKind::Html;
    if (OfficeDocumentConverter::canConvert(extension))
        return DocumentKind::Office;
    return DocumentKind::Unsupported;
}

} // namespace

WebView::WebView(const QRectF& frame)
    : ScrollView(frame)
{
    setBackgroundColor(Qt::white);
    setAlwaysBounceVertical(true);
    // The view reads every touch itself (double taps, pinches) while it also scrolls.
    setDelaysContentTouches(false);
    setCanCancelContentTouches(false);
    setMultipleTouchEnabled(true);
}

WebView::~WebView() = default;

void WebView::setScalesPageToFit(bool scales)
{
    m_scalesPageToFit = scales;
    // -1 never equals a real width, so the next layoutContent lays the content out again under the
    // new setting instead of returning early.
    m_laidOutWidth = -1;
    setNeedsLayout();
}

// dynamic_cast yields null when the content is HTML or nothing is shown; htmlContent works the
// same way for the other kind.
PdfContent* WebView::pdfContent() const { return dynamic_cast<PdfContent*>(m_content.get()); }

HtmlContent* WebView::htmlContent() const { return dynamic_cast<HtmlContent*>(m_content.get()); }

std::string WebView::conversionFolder() const { return m_converter ? m_converter->privateFolder() : std::string(); }

void WebView::later(uint64_t load, std::function<void(WebView&)> step)
{
    // Only a weak reference is captured, so a step queued for a view destroyed before its turn is
    // skipped.
    std::weak_ptr<Responder> weakSelf = weak_from_this();
    dispatchAsyncMain([weakSelf, load, step = std::move(step)] {
        auto self = std::static_pointer_cast<WebView>(weakSelf.lock());
        // The step runs only while this load is current and still loading; show and fail clear
        // m_loading in their own steps, so no later step queued for a finished load runs after
        // them.
        if (self && self->m_load == load && self->m_loading)
            step(*self);
    });
}

void WebView::loadRequest(const QUrl& url)
{
    // Bumps m_load first, so every callback still pending from the previous load finds a stale
    // number and does nothing.
    stopLoading();
    m_pageZoom = 1;
    // Content is released before the converter, the same order member destruction uses.
    m_content.reset();
    m_converter.reset();
    m_url = url;
    m_loading = true;
    setContentSize(QSizeF());
    setContentOffset(QPointF());
    setNeedsDisplay();
    // Deferred so the start report reaches the delegate on a later turn, after loadRequest has
    // returned; self.m_load here equals the captured load because later checked it.
    later(m_load, [](WebView& self) { self.startLoad(self.m_load); });
}

void WebView::loadHTMLString(const std::string& html, const QUrl& baseUrl)
{
    stopLoading();
    m_content.reset();
    m_converter.reset();
    m_url = baseUrl;
    m_loading = true;
    setContentSize(QSizeF());
    setContentOffset(QPointF());
    // The HTML is copied into a QString now, so the caller's string need not outlive this call.
    later(m_load, [page = QString::fromStdString(html), baseUrl](WebView& self) {
        const uint64_t load = self.m_load;
        if (auto delegate = self.m_delegate.lock())
            delegate->webViewDidStartLoad(self);
        // The delegate may have started another load or stopped this one inside
        // webViewDidStartLoad; the number is read again so the page is not shown for a dead load.
        if (self.m_load == load)
            self.show(load, HtmlContent::fromString(page, baseUrl));
    });
}

void WebView::stopLoading()
{
    // m_load is the generation every pending step compares against; incrementing it is what
    // silences the old load.
    ++m_load;
    m_loading = false;
    // std::exchange hands the old request number to cancel and leaves 0, the "no request" value,
    // behind.
    if (m_helperRequest)
        DocumentHelper::shared().cancel(std::exchange(m_helperRequest, 0));
    // The converter itself stays until the next load or the view's end; its callback is dropped by
    // the load check.
    if (m_converter)
        m_converter->cancel();
}

void WebView::startLoad(uint64_t load)
{
    if (auto delegate = m_delegate.lock())
        delegate->webViewDidStartLoad(*this);
    // Same re-check as in loadHTMLString: the delegate may have replaced the load while hearing of
    // it.
    if (m_load != load)
        return;
    // fail also reports through later, so even an immediate refusal reaches the delegate on a
    // later turn.
    if (!m_url.isLocalFile())
        return fail(load, "Only documents on this device can be shown.");
    const std::string path = m_url.toLocalFile().toStdString();
    switch (kindOf(path)) {
    case DocumentKind::Pdf:
        return showPdf(load, path);
    case DocumentKind::Html: {
        std::string error;
        auto page = HtmlContent::load(path, error);
        // A null page means HtmlContent::load wrote the reason into error.
        return page ? show(load, std::move(page)) : fail(load, error);
    }
    case DocumentKind::Office: {
        // A new converter replaces any earlier one; the callback holds only a weak reference and
        // this load's number.
        m_converter = std::make_unique<OfficeDocumentConverter>();
        std::weak_ptr<Responder> weakSelf = weak_from_this();
        m_converter->convert(path, [weakSelf, load](const OfficeDocumentConverter::Result& result) {
            auto self = std::static_pointer_cast<WebView>(weakSelf.lock());
            if (!self || self->m_load != load)
                return;
            // A converted document takes the same helper check and worker load as a PDF file; a
            // failure is reported as PasswordProtected only when the converter flagged a password.
            if (result.succeeded())
                self->showPdf(load, result.pdfPath);
            else
                self->fail(load, WebViewError(result.passwordProtected ? WebViewError::Code::PasswordProtected : WebViewError::Code::CannotShow, result.error));
        });
        return;
    }
    case DocumentKind::Unsupported:
        return fail(load, "Documents of this kind cannot be shown.");
    }
}

void WebView::showPdf(uint64_t load, const std::string& path)
{
    std::weak_ptr<Responder> weakSelf = weak_from_this();
    // The request number is kept so stopLoading can cancel the check while it is outstanding.
    m_helperRequest = DocumentHelper::shared().request({ QStringLiteral("check-pdf"), QString::fromStdString(path) }, pdfCheckSeconds,
        [weakSelf, load, path](const DocumentHelper::Reply& reply) {
            auto self = std::static_pointer_cast<WebView>(weakSelf.lock());
            if (!self || self->m_load != load)
                return;
            // The helper has answered, so nothing is left for stopLoading to cancel.
            self->m_helperRequest = 0;
            switch (reply.outcome) {
            case DocumentHelper::Reply::Outcome::Done:
                return self->loadCheckedPdf(load, path);
            case DocumentHelper::Reply::Outcome::Refused:
                // A refusal carries a number in its first field, which PdfContent::describeError
                // turns into the message.
                return self->fail(load, PdfContent::describeError(reply.fields.value(0).toInt()));
            case DocumentHelper::Reply::Outcome::Failed:
                return self->fail(load, reply.failure);
            }
        });
}

void WebView::loadCheckedPdf(uint64_t load, const std::string& path)
{
    // One worker: the PDF library serialises its calls anyway.
    static WorkQueue& loader = WorkQueue::processWide(1);
    std::weak_ptr<Responder> weakSelf = weak_from_this();
    loader.enqueue([weakSelf, load, path] {
        std::string error;
        // PdfContent::load runs here on the queue's worker thread; boxing its move-only result in
        // a shared_ptr makes the lambda below copyable.
        auto pdf = std::make_shared<std::unique_ptr<PdfContent>>(PdfContent::load(path, error));
        dispatchAsyncMain([weakSelf, load, pdf, error] {
            auto self = std::static_pointer_cast<WebView>(weakSelf.lock());
            // Only a load still current and in progress takes the opened document; otherwise it is
            // released with the lambda.
            if (!self || self->m_load != load || !self->m_loading)
                return;
            // On failure PdfContent::load left the reason in error, copied into this lambda.
            if (!*pdf)
                return self->fail(load, error);
            self->show(load, std::move(*pdf));
        });
    });
}

void WebView::show(uint64_t load, std::unique_ptr<WebContent> content)
{
    m_content = std::move(content);
    // Forces layoutContent to lay the new content out even when the width is the same as for the
    // previous document.
    m_laidOutWidth = -1;
    layoutContent();
    setNeedsDisplay();
    // Finish is reported on a later turn, after the content is laid out and marked for drawing; a
    // newer load started meanwhile suppresses it.
    later(load, [](WebView& self) {
        // m_loading is cleared before the delegate hears, so isLoading is already false inside
        // webViewDidFinishLoad.
        self.m_loading = false;
        if (auto delegate = self.m_delegate.lock())
            delegate->webViewDidFinishLoad(self);
    });
}

// Failures given only as text are reported as CannotShow.
void WebView::fail(uint64_t load, const std::string& error) { fail(load, WebViewError(WebViewError::Code::CannotShow, error)); }

void WebView::fail(uint64_t load, WebViewError error)
{
    // Not logged: a line about a document would tell that the vault was open.
    later(load, [error = std::move(error)](WebView& self) {
        // As in show, loading ends before the delegate is told, and a newer load suppresses the
        // report.
        self.m_loading = false;
        if (auto delegate = self.m_delegate.lock())
            delegate->webViewDidFailLoadWithError(self, error);
    });
}

void WebView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    layoutContent();
}

void WebView::layoutContent()
{
    // The layout width is the view's width times the page zoom: a view 320 wide at zoom 2 lays the
    // pages out 640 wide.
    const double width = bounds().width() * m_pageZoom;
    // Returns early with no content, before the view has a width, and when this width is already
    // laid out.
    if (!m_content || width <= 0 || width == m_laidOutWidth)
        return;
    // The reader keeps their place in the document when the width changes (turning the device).
    const double oldHeight = contentSize().height();
    // The place is kept as a fraction: offset 500 of height 2000 is 0.25, which after relayout to
    // height 3000 becomes 750.
    const double fraction = oldHeight > 0 ? contentOffset().y() / oldHeight : 0;
    m_laidOutWidth = width;
    setContentSize(m_content->layout(width, m_scalesPageToFit));
    QPointF offset(minimumContentOffset().x(), fraction * contentSize().height());
    // std::clamp needs its low bound not above its high one; taking the larger of minimum and
    // maximum as the high bound keeps that true for content shorter than the view.
    offset.setY(std::clamp(offset.y(), minimumContentOffset().y(), std::max(minimumContentOffset().y(), maximumContentOffset().y())));
    setContentOffset(offset);
}

void WebView::drawRect(QPainter& painter, const QRectF& rect)
{
    if (m_content) {
        // Device pixels per content point: the square root of the transform's area scale times the
        // screen's pixel ratio, so a 1.5 scale on a 2x screen gives sqrt(2.25) × 2 = 3.
        const double pixelsPerPoint = std::sqrt(std::abs(painter.combinedTransform().determinant())) * painter.device()->devicePixelRatioF();
        m_content->draw(painter, rect, pixelsPerPoint);
    }
    // The base class draws after the content, so its drawing lies on top.
    ScrollView::drawRect(painter, rect);
}

void WebView::zoomPages(double zoom, const QPointF& anchor)
{
    // Only PDF content zooms; any other content ignores the call.
    if (!pdfContent())
        return;
    // The content point under the anchor at zoom 1: offset y 100 plus anchor y 200 at zoom 1 gives
    // 300, and at zoom 2 the target offset is 600 − 200 = 400, keeping it under the anchor.
    const QPointF atZoomOne = (contentOffset() + anchor) / m_pageZoom;
    zoom = std::clamp(zoom, 1.0, maximumZoom);
    m_pageZoom = zoom;
    // The width is recorded here so the next layoutContent finds it unchanged and does not move
    // the offset again by fraction.
    m_laidOutWidth = bounds().width() * zoom;
    setContentSize(m_content->layout(m_laidOutWidth, m_scalesPageToFit));
    const QPointF target = atZoomOne * zoom - anchor;
    const QPointF low = minimumContentOffset();
    const QPointF high = maximumContentOffset();
    setContentOffset(QPointF(std::clamp(target.x(), low.x(), std::max(low.x(), high.x())),
        std::clamp(target.y(), low.y(), std::max(low.y(), high.y()))));
    setNeedsDisplay();
}

QPointF WebView::anchorOf(const Touch& touch) const { return touch.locationInView(this) - contentOffset(); }

void WebView::touchesBegan(const TouchSet& touches, const Event& event)
{
    ScrollView::touchesBegan(touches, event);
    for (const auto& touch : touches) {
        // A touch already tracked is not added again, so the list holds each finger once.
        if (std::find(m_fingers.begin(), m_fingers.end(), touch) == m_fingers.end())
            m_fingers.push_back(touch);
    }
    // A pinch starts only when exactly two fingers are down on a PDF; a third finger neither
    // starts nor restarts one.
    if (m_fingers.size() != 2 || !pdfContent())
        return;
    // Two fingers: the page follows them, not the scroll's drag.
    m_pinching = true;
    setScrollEnabled(false);
    const QPointF first = anchorOf(*m_fingers[0]);
    const QPointF second = anchorOf(*m_fingers[1]);
    // At least 1, so fingers landing on the same point never make pinchStep divide by zero.
    m_pinchStartDistance = std::max(1.0, std::hypot(first.x() - second.x(), first.y() - second.y()));
    m_pinchStartZoom = m_pageZoom;
    // The midpoint in content coordinates, divided by the zoom so it stays valid while the zoom
    // changes.
    m_pinchAnchor = (contentOffset() + (first + second) / 2) / m_pageZoom;
}

void WebView::touchesMoved(const TouchSet& touches, const Event& event)
{
    ScrollView::touchesMoved(touches, event);
    if (m_pinching)
        pinchStep();
}

void WebView::pinchStep()
{
    const QPointF first = anchorOf(*m_fingers[0]);
    const QPointF second = anchorOf(*m_fingers[1]);
    const double distance = std::hypot(first.x() - second.x(), first.y() - second.y());
    // The zoom follows the finger spread: starting 100 apart at zoom 1, 250 apart gives 2.5 and
    // 500 apart gives 5, clamped to 4.
    const double zoom = std::clamp(m_pinchStartZoom * distance / m_pinchStartDistance, 1.0, maximumZoom);
    // The content point that was between the fingers stays between them.
    const QPointF middle = (first + second) / 2;
    // The anchor's current place on screen is passed so zoomPages keeps it fixed while relaying
    // out; the offset is then set again so it lands under the fingers' new midpoint, letting the
    // pinch pan as well.
    zoomPages(zoom, m_pinchAnchor * m_pageZoom - contentOffset());
    const QPointF target = m_pinchAnchor * zoom - middle;
    const QPointF low = minimumContentOffset();
    const QPointF high = maximumContentOffset();
    setContentOffset(QPointF(std::clamp(target.x(), low.x(), std::max(low.x(), high.x())),
        std::clamp(target.y(), low.y(), std::max(low.y(), high.y()))));
}

void WebView::touchesEnded(const TouchSet& touches, const Event& event)
{
    ScrollView::touchesEnded(touches, event);
    // Read before forgetTouches may end the pinch, so a finger lifted while pinching never counts
    // as a double tap.
    const bool wasPinching = m_pinching;
    for (const auto& touch : touches) {
        // The ending touch is still in m_fingers here, so size 1 means it was the only finger; a
        // double tap toggles between zoom 1 and doubleTapZoom around the tapped point.
        if (!wasPinching && touch->tapCount() == 2 && m_fingers.size() == 1 && !isDragging())
            zoomPages(m_pageZoom > 1 ? 1 : doubleTapZoom, anchorOf(*touch));
    }
    forgetTouches(touches);
}

void WebView::touchesCancelled(const TouchSet& touches, const Event& event)
{
    ScrollView::touchesCancelled(touches, event);
    forgetTouches(touches);
}

void WebView::forgetTouches(const TouchSet& touches)
{
    for (const auto& touch : touches)
        std::erase(m_fingers, touch);
    // The pinch ends and scrolling returns once fewer than two fingers remain; with three down,
    // losing one keeps the pinch on the first two left in the list.
    if (m_pinching && m_fingers.size() < 2)
        endPinch();
}

void WebView::endPinch()
{
    m_pinching = false;
    setScrollEnabled(true);
}
