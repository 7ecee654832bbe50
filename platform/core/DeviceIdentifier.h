#pragma once

// The device's unique identifier: a stable string of 40 lowercase hex digits derived from the
// machine id (/etc/machine-id, else the host name). It names the vault's per-folder files.
// QUELVARIN_DEVICE_ID or setOverride() replaces it in tests.

#include <string>

class DeviceIdentifier {
public:
    static std::string uniqueIdentifier();
    // An empty identifier drops the override (the environment and the machine id count again).
    static void setOverride(const std::string& identifier);
};
