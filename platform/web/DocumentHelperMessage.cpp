/*
 * Builds and takes apart the length-prefixed frames: encode puts the body's size in front, and
 * take waits until a whole frame has arrived, so it can be called after each read.
 */
#include "platform/web/DocumentHelperMessage.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace DocumentHelperMessage {

namespace {
constexpr qsizetype headerBytes = 4;
constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_0;
}

QByteArray encode(const QStringList& fields)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << fields;
    QByteArray frame(headerBytes, '\0');
    qToBigEndian(quint32(body.size()), frame.data());
    return frame + body;
}

Take take(QByteArray& buffer, QStringList& fields)
{
    if (buffer.size() < headerBytes)
        return Take::Incomplete;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    // Checked before waiting for the body, so an oversized length fails at once instead of
    // buffering its bytes.
    if (length > maximumFrameBytes)
        return Take::Damaged;
    if (buffer.size() < headerBytes + qsizetype(length))
        return Take::Incomplete;
    const QByteArray body = buffer.mid(headerBytes, length);
    // The frame leaves the buffer before decoding, so the bytes behind it start the next frame.
    buffer.remove(0, headerBytes + length);
    QDataStream in(body);
    in.setVersion(streamVersion);
    fields.clear();
    in >> fields;
    if (in.status() != QDataStream::Ok || !in.atEnd() || fields.isEmpty())
        return Take::Damaged;
    return Take::Frame;
}

} // namespace DocumentHelperMessage
