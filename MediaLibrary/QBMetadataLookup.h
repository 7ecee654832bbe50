#pragma once

// What every metadata lookup shares: the record it works for, the request addresses (each
// value a percent-escaped component), and reading result records out of a reply.

#include "MediaLibrary/QBXMLReply.h"
#include "platform/core/Value.h"
#include "platform/net/URLConnection.h"

#include <QUrl>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ManagedObject;

class QBMetadataLookup {
public:
    using Record = Value::Dictionary;
    using Records = std::optional<std::vector<Record>>;

    virtual ~QBMetadataLookup() = default;

    std::shared_ptr<ManagedObject> userData() const { return m_userData; }
    void setUserData(std::shared_ptr<ManagedObject> userData) { m_userData = std::move(userData); }

    // `base` followed by `path`, whose values the caller has escaped with escaped().
    static QUrl requestURL(const QUrl& base, const std::string& path);
    // A value made safe to stand as one path segment or query value.
    static std::string escaped(const std::string& value);
    // The TV-series service's address of a banner file from a reply.
    static std::string bannerURL(const QUrl& base, const std::string& fileName);
    // Why a lookup of an unconfigured service fails.
    static URLConnection::Error notConfigured();

    // Sets `key` in `record` to the string at `xpath` under `node`, or to `fallback` when
    // there is none (no key when there is no fallback either).
    static void copyString(const QBXMLReply& reply, xmlNodePtr node, const char* xpath, Record& record, const char* key,
        const std::optional<std::string>& fallback = std::nullopt);
    // Sets `key` to the year of the date at `xpath`, or to the empty string.
    static void copyYear(const QBXMLReply& reply, xmlNodePtr node, const char* xpath, Record& record, const char* key);

private:
    std::shared_ptr<ManagedObject> m_userData;
};
