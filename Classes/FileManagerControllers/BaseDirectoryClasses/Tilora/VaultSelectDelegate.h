#pragma once

#include <string>

// What the "All Applications" chooser tells the App Vault when the user saves: each changed
// application, then one finishChanges.
class VaultSelectDelegate {
public:
    virtual ~VaultSelectDelegate() = default;
    virtual void hideAppWithAppId(const std::string&) { }
    virtual void unhideAppWithAppId(const std::string&) { }
    virtual void finishChanges() { }
};
