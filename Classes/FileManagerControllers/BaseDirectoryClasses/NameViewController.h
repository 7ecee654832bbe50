#pragma once

// The base of the three name screens (new folder, new text file, rename): a label and a text
// field under the navigation bar, the keyboard open at once, and the checks every typed name
// goes through before anything is written. A refused name shows a "Validation" alert and the
// screen stays, with the keyboard available.

#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

class Directory;
class Label;

class NameViewController : public ViewController, public TextFieldDelegate {
public:
    const std::shared_ptr<Label>& lblText() const { return m_lblText; }
    const std::shared_ptr<TextField>& txtName() const { return m_txtName; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

protected:
    // The label's key and, for the field, its placeholder key and first text.
    struct Layout {
        std::string labelKey;
        std::string placeholderKey;
        std::string text;
    };
    virtual Layout layout() const = 0;

    // The field's text.
    std::string typedName() const;
    // Checks `fullName`, the name that would be written into `folder` (typed as `typed`).
    // Answers true when it may be used; otherwise it has shown why not: `emptyKey` for an
    // empty name, the name taken, or a name the store does not allow.
    static bool checkName(const std::string& typed, const std::string& fullName, const std::shared_ptr<Directory>& folder,
        const std::string& emptyKey);
    static void showValidationAlert(const std::string& message);
    // Pops this screen.
    void close(bool animated);
    // A bar action that calls a member of the screen while it exists.
    template<typename Screen>
    std::function<void()> screenAction(void (Screen::*action)())
    {
        std::weak_ptr<Screen> weakScreen = std::static_pointer_cast<Screen>(sharedController());
        return [weakScreen, action] {
            if (auto screen = weakScreen.lock())
                ((*screen).*action)();
        };
    }

private:
    std::shared_ptr<Label> m_lblText;
    std::shared_ptr<TextField> m_txtName;
};
