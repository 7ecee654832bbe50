#pragma once

// AppsDataCache is the application's one way to the home-screen helper: it owns the client of
// the message centre "quelvarin.server", asks the helper for the installed applications once
// (the first answer that comes is kept for the life of the process), asks it to bring an
// application to the front, and keeps the PNG bytes of application icons in two memory caches
// that the system may empty at any time.
//
// Every message waits for the helper's answer, but never longer than the centre's reply
// time-out: with no helper, a hung helper or a garbled answer the result is nil. appList()
// and openApp() belong to the main thread; the icon requests run on worker threads, several
// at once.

#include "platform/core/MemoryCache.h"
#include "platform/core/Value.h"

#include <QImage>
#include <memory>
#include <optional>
#include <string>

class DistributedMessagingCenter;

class AppsDataCache {
public:
    using IconCache = MemoryCache<std::string, Value::Data>;

    static AppsDataCache& sharedInstance();
    // A cache with its own client of the centre as the runtime folder is now; the process
    // uses sharedInstance().
    AppsDataCache();

    // App-list entries ("AppId", "AppPath", "AppDisplayName"), or nil while the helper has
    // not answered.
    std::optional<Value::Array> appList();
    void openApp(const std::string& appId);

    // The cached icon, or a null image when none is cached; sends nothing.
    QImage iconForAppId(const std::string& appId) const;
    QImage smallIconForAppId(const std::string& appId) const;
    // Ask the helper, cache what decodes as an image, and answer it (null when nothing came).
    QImage requestIconForAppId(const std::string& appId);
    QImage requestSmallIconForAppId(const std::string& appId);

    const std::shared_ptr<IconCache>& icons() const { return m_icons; }
    const std::shared_ptr<IconCache>& smallIcons() const { return m_smallIcons; }
    // For the other senders ("refreshIconModel", "displayNameForAppId:").
    const std::shared_ptr<DistributedMessagingCenter>& messagingCenter() const { return m_messagingCenter; }

private:
    QImage requestIcon(const char* message, IconCache& cache, const std::string& appId);

    std::shared_ptr<IconCache> m_icons;
    std::shared_ptr<IconCache> m_smallIcons;
    std::shared_ptr<DistributedMessagingCenter> m_messagingCenter;
    std::optional<Value::Array> m_appList;
};
