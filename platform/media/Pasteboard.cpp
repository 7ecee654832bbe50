/*
 * Puts bytes on the Qt clipboard under the caller's type name, plus the MIME type Qt detects from
 * the bytes, and reads them back by type name.
 */
#include "platform/media/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QMimeDatabase>

void Pasteboard::setData(const Value::Data& data, const std::string& forPasteboardType)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    QByteArray bytes(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    // setMimeData hands ownership of this object to the clipboard.
    auto* mime = new QMimeData;
    mime->setData(QString::fromStdString(forPasteboardType), bytes);
    QMimeType actual = QMimeDatabase().mimeTypeForData(bytes);
    // The default type (a generic octet stream) tells nothing, so it is not added.
    if (actual.isValid() && !actual.isDefault())
        mime->setData(actual.name(), bytes);
    clipboard->setMimeData(mime);
}

std::optional<Value::Data> Pasteboard::dataForPasteboardType(const std::string& type)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    QString format = QString::fromStdString(type);
    if (!mime || !mime->hasFormat(format))
        return std::nullopt;
    QByteArray bytes = mime->data(format);
    return Value::Data(bytes.begin(), bytes.end());
}
