#pragma once

// The frames the vault and its document helper exchange over the helper's standard input and
// output: a 4-byte big-endian length, then a QDataStream of a list of strings. A request names
// its verb first ("check-pdf", "convert"); a reply starts with "ok" or "error".
//
// Both ends are ours, but the helper handles hostile documents, so the vault reads its replies
// as outside input: a frame longer than maximumFrameBytes, or one that does not decode, is
// damage and ends the helper.

#include <QByteArray>
#include <QStringList>

namespace DocumentHelperMessage {

// Far above any request or reply (a verb and two paths, or a short error).
constexpr quint32 maximumFrameBytes = 64 * 1024;

// The reason after "error" when a document to convert opens only with a password.
inline constexpr const char* passwordProtected = "password-protected";

enum class Take { Frame, Incomplete, Damaged };

QByteArray encode(const QStringList& fields);
// Takes the first complete frame off the front of `buffer` into `fields`.
Take take(QByteArray& buffer, QStringList& fields);

} // namespace DocumentHelperMessage
