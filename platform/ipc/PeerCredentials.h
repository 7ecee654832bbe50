#pragma once

// Who is at the other end of a connected local socket, as the kernel vouches for it
// (SO_PEERCRED: the peer's credentials when it connected).

#include <optional>
#include <sys/types.h>

struct PeerCredentials {
    pid_t pid { 0 };
    uid_t uid { 0 };
    gid_t gid { 0 };

    static std::optional<PeerCredentials> ofSocket(int descriptor);
};
