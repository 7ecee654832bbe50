#include "platform/net/SocketPoller.h"

#include <QSocketNotifier>
#include <sys/epoll.h>
#include <unistd.h>

namespace {

// Events taken from the kernel per call; a fuller batch is followed by another call.
constexpr int kEventsPerCall = 256;

}

SocketPoller& SocketPoller::shared()
{
    // Never destroyed: sockets may still be closed during exit.
    static SocketPoller* poller = new SocketPoller;
    return *poller;
}

SocketPoller::SocketPoller()
    : m_epoll(::epoll_create1(EPOLL_CLOEXEC))
{
    if (m_epoll < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_epoll, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { dispatchEvents(); });
}

bool SocketPoller::add(int fd, Handler handler)
{
    if (m_epoll < 0)
        return false;
    uint32_t generation = m_nextGeneration++;
    epoll_event event {};
    event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    // The generation tells an event of a closed socket from one of a new socket that got the
    // same descriptor number within one batch.
    event.data.u64 = (uint64_t(generation) << 32) | uint32_t(fd);
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0)
        return false;
    m_entries[fd] = Entry { generation, std::move(handler) };
    return true;
}

void SocketPoller::remove(int fd)
{
    if (m_entries.erase(fd))
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
}

void SocketPoller::dispatchEvents()
{
    epoll_event events[kEventsPerCall];
    int count;
    do {
        count = ::epoll_wait(m_epoll, events, kEventsPerCall, 0);
        for (int i = 0; i < count; ++i) {
            int fd = int(uint32_t(events[i].data.u64));
            uint32_t generation = uint32_t(events[i].data.u64 >> 32);
            auto found = m_entries.find(fd);
            if (found == m_entries.end() || found->second.generation != generation)
                continue;
            // The handler may close its socket, or others: keep it alive for the call.
            Handler handler = found->second.handler;
            handler(events[i].events);
        }
    } while (count == kEventsPerCall);
}
