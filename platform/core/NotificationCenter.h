#pragma once

// In-process notifications by name. Delivery happens on the posting thread, synchronously, to
// the observers registered at the moment of posting; an observer removed during a delivery is
// not called afterwards. The posted object is held by the notification for the whole
// delivery, so an observer that drops its last other owner cannot destroy it mid-way.

#include "platform/core/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Posted when the system runs short of memory; caches and hidden views let go of what they
// can rebuild.
inline constexpr const char* memoryWarningNotificationName = "UIApplicationDidReceiveMemoryWarningNotification";

struct Notification {
    std::string name;
    std::shared_ptr<void> object;
    Value userInfo;
};

class NotificationCenter;

// Keeps an observation alive; destroying or resetting it removes the observer.
class NotificationObserver {
public:
    NotificationObserver() = default;
    ~NotificationObserver() { reset(); }
    NotificationObserver(NotificationObserver&& other) noexcept;
    NotificationObserver& operator=(NotificationObserver&& other) noexcept;
    NotificationObserver(const NotificationObserver&) = delete;
    NotificationObserver& operator=(const NotificationObserver&) = delete;

    void reset();
    bool isActive() const { return m_entry != nullptr; }

private:
    friend class NotificationCenter;
    struct Entry;
    NotificationObserver(std::shared_ptr<Entry> entry, NotificationCenter* center)
        : m_entry(std::move(entry))
        , m_center(center)
    {
    }
    std::shared_ptr<Entry> m_entry;
    NotificationCenter* m_center { nullptr };
};

class NotificationCenter {
public:
    static NotificationCenter& defaultCenter();

    // Observes `name`; with a non-null `sender`, only notifications whose object is that sender.
    [[nodiscard]] NotificationObserver addObserver(const std::string& name,
        std::function<void(const Notification&)> callback, const void* sender = nullptr);

    void post(const std::string& name, std::shared_ptr<void> object = {}, Value userInfo = {});

private:
    friend class NotificationObserver;
    void remove(const std::shared_ptr<NotificationObserver::Entry>& entry);

    std::mutex m_mutex;
    std::vector<std::shared_ptr<NotificationObserver::Entry>> m_entries;
};
