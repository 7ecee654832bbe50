/*
 * Checks how NetworkInterfaces picks the Wi-Fi interface name from a list of interface records,
 * and how it finds the first usable IPv4 address of a named interface. An environment variable can
 * override the pick. The list is built by hand, so the results do not depend on the machine. Only
 * the last call reads the real interfaces, and it checks just that listing them succeeds.
 */
#include "platform/net/NetworkInterfaces.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(NetworkInterfaces, wifiAddressIsTheFirstIPv4OfTheWifiInterface)
{
    const std::vector<NetworkInterface> interfaces {
        { "lo", true, true, true, "127.0.0.1" },
        { "wlp2s0", false, false, true, "fe80::1" },
        { "wlp2s0", true, false, true, "192.168.1.20" },
        { "wlp2s0", true, false, true, "192.168.1.21" },
        { "eth1", true, false, true, "10.0.0.5" },
        { "eth2", true, false, false, "10.0.0.6" },
    };
    // The override is cleared first so that a value already set in the process environment cannot
    // change the expected pick.
    unsetenv("QUELVARIN_WIFI_INTERFACE");
    EXPECT_EQ(NetworkInterfaces::wifiInterfaceName(interfaces), "wlp2s0");
    // The IPv6 entry and the second IPv4 entry of wlp2s0 are both passed over, because the first
    // IPv4 entry in list order wins.
    EXPECT_EQ(NetworkInterfaces::ipv4Address(interfaces, "wlp2s0"), "192.168.1.20");
    EXPECT_EQ(NetworkInterfaces::ipv4Address(interfaces, "lo"), "127.0.0.1") << "loopback named on purpose is used";
    EXPECT_EQ(NetworkInterfaces::ipv4Address(interfaces, "eth2"), std::nullopt) << "an interface that is down has no address";
    EXPECT_EQ(NetworkInterfaces::ipv4Address(interfaces, "en0"), std::nullopt);

    setenv("QUELVARIN_WIFI_INTERFACE", "eth1", 1);
    // When the variable is set, its name is returned even though eth1 would not be picked from the
    // list.
    EXPECT_EQ(NetworkInterfaces::wifiInterfaceName(interfaces), "eth1");
    unsetenv("QUELVARIN_WIFI_INTERFACE");

    EXPECT_EQ(NetworkInterfaces::wifiInterfaceName({ interfaces[0] }), "") << "a machine with loopback only has no Wi-Fi";
    auto real = NetworkInterfaces::list();
    ASSERT_TRUE(real.has_value());
}
