/*
 * Hashes the bytes with Qt's MD5, giving 32 lowercase hex digits.
 */
#include "platform/core/Digest.h"

#include <QCryptographicHash>

std::string md5Hex(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Md5).toHex().toStdString();
}
