#pragma once

// The one-shot install report: a synchronous GET of "redeem.php" at an install-tracking
// service with the device identifier, the program's store identifier and a digest of the
// identifier and a secret number. Nothing in the program sends it; it is kept so that a
// release build can. The address, the store identifier and the secret are settings read from
// the environment, never values built into the program; without all three nothing is sent.

#include <optional>
#include <string>

class InstallReport {
public:
    struct Settings {
        std::string serviceAddress;   // QUELVARIN_INSTALL_REPORT_ADDRESS, e.g. "https://host/path/"
        std::string storeIdentifier;  // QUELVARIN_STORE_IDENTIFIER
        std::optional<long long> secret; // QUELVARIN_INSTALL_REPORT_SECRET, a decimal integer
    };

    // A reply that takes longer than this counts as failed.
    static constexpr double RequestTimeout = 30.0;

    static Settings settingsFromEnvironment();

    explicit InstallReport(Settings settings) : m_settings(std::move(settings)) { }

    // MD5 of the device identifier followed by the secret's decimal digits, as 32 upper-case
    // hex digits; nullopt without a secret.
    std::optional<std::string> hashedUUIDandAppSecret(const std::string& deviceIdentifier) const;
    // The request's address, or nullopt while a setting is missing.
    std::optional<std::string> requestURL(const std::string& deviceIdentifier) const;
    // Sends the report and waits for the reply (main thread); answers whether the service
    // took it (no error, status 200, a body). Logs the outcome, never the reply itself.
    bool send() const;

private:
    Settings m_settings;
};
