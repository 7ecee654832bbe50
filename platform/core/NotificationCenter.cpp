/*
 * Keeps a list of observer entries, each a name, an optional sender filter and a callback, shared
 * between the center and the NotificationObserver handle that addObserver() returns. Resetting a
 * handle removes its entry; post() snapshots matching entries under the mutex and calls them after
 * releasing it, so callbacks may add or remove observers or post again without deadlocking.
 */
#include "platform/core/NotificationCenter.h"

#include <algorithm>
#include <atomic>

struct NotificationObserver::Entry {
    std::string name;
    const void* sender { nullptr };
    std::function<void(const Notification&)> callback;
    // Cleared by remove() before the entry leaves the list, so an entry removed after post() took
    // its snapshot is skipped rather than called.
    std::atomic<bool> active { true };
};

NotificationObserver::NotificationObserver(NotificationObserver&& other) noexcept
    : m_entry(std::move(other.m_entry))
    , m_center(other.m_center)
{
    // Leaves the moved-from handle without a center, so its reset() removes nothing.
    other.m_center = nullptr;
}

NotificationObserver& NotificationObserver::operator=(NotificationObserver&& other) noexcept
{
    if (this != &other) {
        // Drops this handle's own observation before taking over the other's.
        reset();
        m_entry = std::move(other.m_entry);
        m_center = other.m_center;
        other.m_center = nullptr;
    }
    return *this;
}

void NotificationObserver::reset()
{
    if (m_entry && m_center)
        m_center->remove(m_entry);
    m_entry.reset();
    m_center = nullptr;
}

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never destroyed: observers held in static objects may outlive any other order.
    static auto* center = new NotificationCenter;
    return *center;
}

NotificationObserver NotificationCenter::addObserver(const std::string& name,
    std::function<void(const Notification&)> callback, const void* sender)
{
    auto entry = std::make_shared<NotificationObserver::Entry>();
    entry->name = name;
    entry->sender = sender;
    entry->callback = std::move(callback);
    std::lock_guard lock(m_mutex);
    m_entries.push_back(entry);
    return NotificationObserver(entry, this);
}

void NotificationCenter::remove(const std::shared_ptr<NotificationObserver::Entry>& entry)
{
    entry->active = false;
    std::lock_guard lock(m_mutex);
    std::erase(m_entries, entry);
}

void NotificationCenter::post(const std::string& name, std::shared_ptr<void> object, Value userInfo)
{
    // The notification owns the object for the whole delivery.
    const Notification notification { name, std::move(object), std::move(userInfo) };
    std::vector<std::shared_ptr<NotificationObserver::Entry>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (auto& entry : m_entries) {
            // A null sender matches any object; otherwise the notification's object must be that
            // exact pointer.
            if (entry->name == name && (!entry->sender || entry->sender == notification.object.get()))
                targets.push_back(entry);
        }
    }
    for (auto& entry : targets) {
        if (entry->active)
            entry->callback(notification);
    }
}
