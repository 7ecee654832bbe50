#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppsDataCache.h"

#include "platform/ipc/DistributedMessagingCenter.h"

#include <mutex>

namespace {

const char* const helperCenterName = "quelvarin.server";

Value argumentsWith(const std::string& object)
{
    Value arguments(Value::Dictionary {});
    arguments.set("withObject", object);
    return arguments;
}

// The reply's "result"; nil for no reply and for a reply without one.
std::optional<Value> resultOf(const std::optional<Value>& reply)
{
    auto result = reply ? reply->find("result") : nullptr;
    return result ? std::optional<Value>(*result) : std::nullopt;
}

QImage imageFromData(const Value::Data& bytes)
{
    return QImage::fromData(bytes.data(), int(bytes.size()));
}

// The entries of an "appList" answer; an answer that is no array is no answer, and an entry
// that is no dictionary with an identifier is left out.
std::optional<Value::Array> applicationEntries(const std::optional<Value>& result)
{
    auto list = result ? result->asArray() : nullptr;
    if (!list)
        return std::nullopt;
    Value::Array entries;
    for (auto& entry : *list) {
        auto identifier = entry.find("AppId");
        if (identifier && identifier->asString())
            entries.push_back(entry);
    }
    return entries;
}

}

AppsDataCache& AppsDataCache::sharedInstance()
{
    static std::once_flag once;
    static AppsDataCache* instance = nullptr;
    // Lives until the process ends: worker threads may still be fetching icons at exit.
    std::call_once(once, [] { instance = new AppsDataCache; });
    return *instance;
}

AppsDataCache::AppsDataCache()
    : m_icons(std::make_shared<IconCache>("icons"))
    , m_smallIcons(std::make_shared<IconCache>("smallIcons"))
    , m_messagingCenter(DistributedMessagingCenter::centerNamed(helperCenterName))
{
}

std::optional<Value::Array> AppsDataCache::appList()
{
    if (!m_appList)
        m_appList = applicationEntries(resultOf(m_messagingCenter->sendMessageAndReceiveReplyName("appList")));
    return m_appList;
}

void AppsDataCache::openApp(const std::string& appId)
{
    m_messagingCenter->sendMessageAndReceiveReplyName("openApp:", argumentsWith(appId));
}

QImage AppsDataCache::iconForAppId(const std::string& appId) const
{
    auto bytes = m_icons->objectForKey(appId);
    return bytes ? imageFromData(*bytes) : QImage();
}

QImage AppsDataCache::smallIconForAppId(const std::string& appId) const
{
    auto bytes = m_smallIcons->objectForKey(appId);
    return bytes ? imageFromData(*bytes) : QImage();
}

QImage AppsDataCache::requestIconForAppId(const std::string& appId)
{
    return requestIcon("iconForAppId:", *m_icons, appId);
}

QImage AppsDataCache::requestSmallIconForAppId(const std::string& appId)
{
    return requestIcon("smallIconForAppId:", *m_smallIcons, appId);
}

QImage AppsDataCache::requestIcon(const char* message, IconCache& cache, const std::string& appId)
{
    auto result = resultOf(m_messagingCenter->sendMessageAndReceiveReplyName(message, argumentsWith(appId)));
    auto bytes = result ? result->asData() : nullptr;
    if (!bytes)
        return {};
    auto image = imageFromData(*bytes);
    // Bytes that make no image would only hide the icon from the next request.
    if (!image.isNull())
        cache.setObject(appId, std::make_shared<const Value::Data>(*bytes));
    return image;
}
