#pragma once

// An HTML page (the application's help pages) laid out by QTextDocument to the view's width.
// Pictures and style sheets are looked up beside the page; nothing is fetched from a network.

#include "platform/web/WebContent.h"

#include <QTextDocument>
#include <QUrl>

#include <memory>
#include <string>

class HtmlContent : public WebContent {
public:
    // Space between the view's edges and the text, in points.
    static constexpr double margin = 8;
    static constexpr double defaultFontSize = 15;

    // nullptr, with `error` set, when the page cannot be read.
    static std::unique_ptr<HtmlContent> load(const std::string& path, std::string& error);
    // A page given as text; pictures and style sheets are looked up beneath `baseUrl`.
    static std::unique_ptr<HtmlContent> fromString(const QString& html, const QUrl& baseUrl);

    std::string plainText() const { return m_document.toPlainText().toStdString(); }

    QSizeF layout(double width, bool fitToWidth) override;
    void draw(QPainter& painter, const QRectF& visibleRect, double pixelsPerPoint) override;

private:
    HtmlContent() = default;

    QTextDocument m_document;
};
