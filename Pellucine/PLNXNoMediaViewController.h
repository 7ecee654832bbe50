#pragma once

// The screen the movie list puts over itself while it has no video: how to add videos.

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

class Label;

class PLNXNoMediaViewController : public ViewController {
public:
    // The explanation with "__PLNX_DEVICE__" standing for the device's model name.
    static const char* const explanationTemplate;

    const std::shared_ptr<Label>& explanationLabel() const { return m_explanationLabel; }

    void loadView() override;
    void viewDidLoad() override;
    // Portrait both ways; landscape only on a tablet.
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;

private:
    std::shared_ptr<Label> m_explanationLabel;
};
