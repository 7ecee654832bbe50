/*
 * Copies the system's address list into plain values and picks an interface from it. list keeps
 * only IPv4 and IPv6 entries, so an interface appears once per address. wifiInterfaceName and
 * ipv4Address search such a list and do not read the system themselves, apart from the overload
 * without arguments.
 */
#include "platform/net/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

std::optional<std::vector<NetworkInterface>> NetworkInterfaces::list(std::string* error)
{
    ifaddrs* addresses = nullptr;
    if (getifaddrs(&addresses) != 0) {
        if (error)
            *error = std::strerror(errno);
        return std::nullopt;
    }
    std::vector<NetworkInterface> interfaces;
    for (ifaddrs* entry = addresses; entry; entry = entry->ifa_next) {
        // Some entries carry no address, and other families, such as link-layer ones, are left
        // out.
        if (!entry->ifa_addr)
            continue;
        int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6)
            continue;
        NetworkInterface item;
        item.name = entry->ifa_name;
        item.isIPv4 = family == AF_INET;
        item.isLoopback = entry->ifa_flags & IFF_LOOPBACK;
        item.isUp = entry->ifa_flags & IFF_UP;
        char text[INET6_ADDRSTRLEN] = {};
        if (family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof(text));
        else
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(entry->ifa_addr)->sin6_addr, text, sizeof(text));
        item.address = text;
        interfaces.push_back(std::move(item));
    }
    // Everything needed was copied into strings, so the system's list can be freed.
    freeifaddrs(addresses);
    return interfaces;
}

std::string NetworkInterfaces::wifiInterfaceName(const std::vector<NetworkInterface>& interfaces)
{
    // A non-empty variable wins even when no such interface exists.
    if (const char* chosen = std::getenv("QUELVARIN_WIFI_INTERFACE"); chosen && *chosen)
        return chosen;
    for (auto& interface : interfaces) {
        if (interface.isIPv4 && interface.isUp && !interface.isLoopback)
            return interface.name;
    }
    // Empty when no interface fits.
    return {};
}

std::string NetworkInterfaces::wifiInterfaceName()
{
    auto interfaces = list();
    // An unreadable list counts as empty, which leaves only the variable to name an interface.
    return wifiInterfaceName(interfaces ? *interfaces : std::vector<NetworkInterface> {});
}

std::optional<std::string> NetworkInterfaces::ipv4Address(const std::vector<NetworkInterface>& interfaces, const std::string& name)
{
    for (auto& interface : interfaces) {
        if (interface.isIPv4 && interface.isUp && interface.name == name)
            return interface.address;
    }
    return std::nullopt;
}
