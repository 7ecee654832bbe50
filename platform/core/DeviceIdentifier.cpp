/*
 * Provides one per-process device identifier, computed once and cached under a mutex. By default
 * it is a salted SHA-1 of the machine id or the host name; an environment variable or setOverride
 * replaces it.
 */
#include "platform/core/DeviceIdentifier.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSysInfo>

#include <mutex>
#include <optional>

namespace {

// Empty until first asked or overridden; guarded by s_mutex.
std::mutex s_mutex;
std::optional<std::string> s_identifier;

// Mixed into the hash so the identifier reveals nothing of the machine id itself, which
// other programs use for their own purposes.
constexpr const char* kApplicationSalt = "quelvarin.device-identifier";

std::string machineId()
{
    QFile file(QStringLiteral("/etc/machine-id"));
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray id = file.readAll().trimmed();
        if (!id.isEmpty())
            return id.toStdString();
    }
    // Used when the machine-id file is missing, unreadable or blank.
    return QSysInfo::machineHostName().toStdString();
}

std::string derivedIdentifier()
{
    // Salt, a colon and the machine id are hashed with SHA-1: 20 bytes, so 40 hex digits.
    QByteArray source = QByteArray(kApplicationSalt) + ':' + QByteArray::fromStdString(machineId());
    return QCryptographicHash::hash(source, QCryptographicHash::Sha1).toHex().toStdString();
}

} // namespace

std::string DeviceIdentifier::uniqueIdentifier()
{
    std::lock_guard lock(s_mutex);
    if (!s_identifier) {
        // Read only when nothing is cached, so an environment change after the first call has no
        // effect until setOverride("") clears the cache.
        QByteArray fromEnvironment = qgetenv("QUELVARIN_DEVICE_ID");
        s_identifier = fromEnvironment.isEmpty() ? derivedIdentifier() : fromEnvironment.toStdString();
    }
    return *s_identifier;
}

void DeviceIdentifier::setOverride(const std::string& identifier)
{
    std::lock_guard lock(s_mutex);
    if (identifier.empty())
        s_identifier.reset();
    else
        s_identifier = identifier;
}
