#pragma once

// The machine's network interfaces and their addresses (getifaddrs).
//
// The phone calls its Wi-Fi interface "en0"; a Linux machine names it after its hardware. The
// stand-in's Wi-Fi interface is the one named by QUELVARIN_WIFI_INTERFACE, or else the first
// interface that is up, is no loopback and has an IPv4 address.

#include <optional>
#include <string>
#include <vector>

struct NetworkInterface {
    std::string name;
    bool isIPv4 { false };
    bool isLoopback { false };
    bool isUp { false };
    // Dotted (IPv4) or colon (IPv6) form.
    std::string address;
};

class NetworkInterfaces {
public:
    // One entry per address of each interface, in the system's order; nullopt when the list
    // cannot be read, with the system's reason in `error`.
    static std::optional<std::vector<NetworkInterface>> list(std::string* error = nullptr);

    static std::string wifiInterfaceName();
    static std::string wifiInterfaceName(const std::vector<NetworkInterface>& interfaces);

    // The IPv4 address of the first entry named `name` that is IPv4 and up. An interface named
    // on purpose is taken as it is, loopback included.
    static std::optional<std::string> ipv4Address(const std::vector<NetworkInterface>& interfaces, const std::string& name);
};
