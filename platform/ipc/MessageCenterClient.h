#pragma once

// The client side of the message centre: one connection per message, so any number of
// threads can send over one centre at once. Everything is bounded by one deadline of real
// time (the socket wait is the operating system's, not the run loop's, so it runs on the
// monotonic system clock even when tests stand the platform clock still): no server, a
// refused or dropped connection, a time-out, an oversized or garbage reply all answer nil, and
// so does a server that runs as another user (checked before anything is sent).

#include "platform/core/Value.h"

#include <optional>
#include <string>

class MessageCenterClient {
public:
    // Sends the request frame and waits for its reply dictionary.
    static std::optional<Value> sendAndWait(const std::string& socketPath, const std::string& name,
        const std::optional<Value>& userInfo, double timeoutSeconds);
    // Whether a server accepts connections at `socketPath` right now.
    static bool isServerListening(const std::string& socketPath);
};
