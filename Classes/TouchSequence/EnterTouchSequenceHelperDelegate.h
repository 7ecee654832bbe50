#pragma once

#include <string>

// What the lock screen reports to its owner. Both messages are required.
class EnterTouchSequenceHelperDelegate {
public:
    virtual ~EnterTouchSequenceHelperDelegate() = default;

    // The lock's one result, in lock mode only. The outcome is the settings store's current
    // touch sequence: the default sequence when the entry succeeded, null when it failed.
    virtual void touchSequenceWasSetted() = 0;
    // The code tapped so far, after every tap in both modes.
    virtual void touchSequenceWordDidChangedToWord(const std::string& word) = 0;
};
