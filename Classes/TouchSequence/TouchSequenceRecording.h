#pragma once

// Records a tap code for a sequence of the list screens: pushes the recorder and, once it has
// a code, adds the sequence to the settings store (a listed one is saved again) and pops the
// recorder. When the archive does not take the write the sequence gets back the code it had,
// so memory never claims a code the disk does not hold; the failure is said in an alert and
// the recorder is popped all the same, as the protection screen's is.

#include "Classes/TouchSequence/SetTouchSequenceViewControllerDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class NavigationController;

class TouchSequenceRecording : public SetTouchSequenceViewControllerDelegate,
                               public std::enable_shared_from_this<TouchSequenceRecording> {
public:
    // `didSave` runs after the sequence is stored and the recorder has gone.
    explicit TouchSequenceRecording(std::function<void()> didSave);

    void start(const std::shared_ptr<NavigationController>& navigation, const std::shared_ptr<TouchSequence>& sequence);

    // SetTouchSequenceViewControllerDelegate
    void passwordWasSettedForTouchSequence(const std::shared_ptr<TouchSequence>& touchSequence) override;

private:
    std::function<void()> m_didSave;
    std::weak_ptr<NavigationController> m_navigation;
    std::optional<std::string> m_passwordBefore;
};
