#pragma once

// The App Vault: the launcher of the applications whose home-screen icons the user has
// hidden, presented by the vault browser in its own navigation controller. "Close" leaves it
// (ending editing first, so that moves and removals are saved); the Add button opens the "All
// Applications" chooser, whose saved changes come back here as hidden and shown applications
// and are then written and shown. A two-page tutorial plays until its last page has been seen.

#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraViewController.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/VaultSelectDelegate.h"
#include "platform/ui/AlertView.h"

class VaultViewController : public TiloraViewController, public VaultSelectDelegate, public AlertViewDelegate {
public:
    static constexpr int tutorialTag = 1234;
    static constexpr double changesLayoutDuration = 0.3;

    VaultViewController();
    ~VaultViewController() override;

    int tutorialIndex() const { return m_tutorialindex; }

    void viewDidLoad() override;
    // The App Vault stays in portrait.
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
    void closeButtonPressed();
    void btnAdd_Pressed();
    void playTutorial();

    // VaultSelectDelegate.
    void hideAppWithAppId(const std::string& appId) override;
    void unhideAppWithAppId(const std::string& appId) override;
    void finishChanges() override;

    // AlertViewDelegate.
    void alertViewDidDismissWithButtonIndex(AlertView& alert, int index) override;

private:
    int m_tutorialindex { 0 };
};
