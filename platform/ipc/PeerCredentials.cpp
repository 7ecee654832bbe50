/*
 * Reads the kernel's SO_PEERCRED record for a connected local socket. A failed call or a short
 * record answers nullopt rather than zeroed credentials.
 */
#include "platform/ipc/PeerCredentials.h"

#include <sys/socket.h>

std::optional<PeerCredentials> PeerCredentials::ofSocket(int descriptor)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return std::nullopt;
    return PeerCredentials { credentials.pid, credentials.uid, credentials.gid };
}
