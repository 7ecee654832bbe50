/*
 * Turns an HTML file or string into a QTextDocument and paints it as one white page inset by the
 * margin. load decodes the bytes and hands the text to fromString; layout must run before draw,
 * since the text width it sets decides the document's line breaks and height.
 */
#include "platform/web/HtmlContent.h"

#include "platform/core/FileSystem.h"
#include "platform/ui/Font.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QStringDecoder>
#include <QUrl>

std::unique_ptr<HtmlContent> HtmlContent::load(const std::string& path, std::string& error)
{
    auto bytes = FileSystem::readFile(path);
    if (!bytes) {
        error = "The page could not be read.";
        return nullptr;
    }
    const QByteArrayView data(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
    // The page's own declaration (a byte-order mark or a meta charset) decides; UTF-8 otherwise.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(data);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString html = decoder.decode(data);
    // The trailing slash makes the folder the base: relative pictures resolve inside it rather
    // than replacing the folder's last component.
    return fromString(html, QUrl::fromLocalFile(QString::fromStdString(FileSystem::deletingLastPathComponent(path) + "/")));
}

std::unique_ptr<HtmlContent> HtmlContent::fromString(const QString& html, const QUrl& baseUrl)
{
    std::unique_ptr<HtmlContent> content(new HtmlContent);
    content->m_document.setDefaultFont(Font::systemFont(defaultFontSize).qfont());
    content->m_document.setBaseUrl(baseUrl);
    content->m_document.setHtml(html);
    return content;
}

QSizeF HtmlContent::layout(double width, bool)
{
    // Text reflows to any width, so a page always fits.
    m_document.setTextWidth(std::max(1.0, width - 2 * margin));
    return QSizeF(width, m_document.size().height() + 2 * margin);
}

void HtmlContent::draw(QPainter& painter, const QRectF& visibleRect, double)
{
    painter.fillRect(visibleRect, Qt::white);
    painter.save();
    painter.translate(margin, margin);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = visibleRect.translated(-margin, -margin);
    context.palette.setColor(QPalette::Text, Qt::black);
    m_document.documentLayout()->draw(&painter, context);
    painter.restore();
}
