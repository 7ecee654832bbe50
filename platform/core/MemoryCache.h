#pragma once

// MemoryCache is the platform's evicting memory cache: a thread-safe map from keys to shared,
// immutable objects that the system may empty at any time: every cache empties itself when
// the memory-warning notification is posted. A lookup that finds nothing means "not cached":
// callers fetch again.
// Values are handed out as shared pointers, so one a reader holds stays valid when the cache
// drops it.

#include "platform/core/NotificationCenter.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

template<typename Key, typename Object>
class MemoryCache {
public:
    explicit MemoryCache(std::string name = {})
        : m_name(std::move(name))
        , m_memoryWarning(NotificationCenter::defaultCenter().addObserver(memoryWarningNotificationName,
              [this](const Notification&) { removeAllObjects(); }))
    {
    }
    MemoryCache(const MemoryCache&) = delete;
    MemoryCache& operator=(const MemoryCache&) = delete;

    std::string name() const
    {
        std::lock_guard lock(m_mutex);
        return m_name;
    }
    void setName(std::string name)
    {
        std::lock_guard lock(m_mutex);
        m_name = std::move(name);
    }

    std::shared_ptr<const Object> objectForKey(const Key& key) const
    {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(key);
        return it == m_objects.end() ? nullptr : it->second;
    }
    void setObject(const Key& key, std::shared_ptr<const Object> object)
    {
        std::lock_guard lock(m_mutex);
        if (object)
            m_objects[key] = std::move(object);
        else
            m_objects.erase(key);
    }
    void removeObjectForKey(const Key& key)
    {
        std::lock_guard lock(m_mutex);
        m_objects.erase(key);
    }
    void removeAllObjects()
    {
        std::lock_guard lock(m_mutex);
        m_objects.clear();
    }
    size_t count() const
    {
        std::lock_guard lock(m_mutex);
        return m_objects.size();
    }

private:
    mutable std::mutex m_mutex;
    std::string m_name;
    std::map<Key, std::shared_ptr<const Object>> m_objects;
    // Last, so the observation ends before the objects go.
    NotificationObserver m_memoryWarning;
};
