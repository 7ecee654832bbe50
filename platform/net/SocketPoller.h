#pragma once

// One epoll set for every connected socket of the main run loop. The run loop watches only
// the set's own descriptor, so a wake-up costs the same with four clients or four thousand,
// and a socket's interest never has to be changed: each socket is registered once, edge
// triggered, for input, output and hang-up.
//
// Edge-triggered means a socket hears only of changes: its owner must keep reading (or
// writing) until the kernel says it would block (or a read comes back short) before it may
// wait for the next event. StreamSocket does.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

class QSocketNotifier;

class SocketPoller {
public:
    // What the kernel reported: any of EPOLLIN, EPOLLOUT, EPOLLRDHUP, EPOLLHUP, EPOLLERR.
    using Handler = std::function<void(uint32_t events)>;

    static SocketPoller& shared();

    // Watches `fd` until remove(); false when the kernel refuses.
    bool add(int fd, Handler handler);
    // Forgets `fd`; call it before closing the descriptor.
    void remove(int fd);

private:
    SocketPoller();
    void dispatchEvents();

    struct Entry {
        uint32_t generation { 0 };
        Handler handler;
    };
    int m_epoll { -1 };
    uint32_t m_nextGeneration { 1 };
    std::unordered_map<int, Entry> m_entries;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
