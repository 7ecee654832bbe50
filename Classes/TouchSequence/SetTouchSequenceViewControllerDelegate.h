#pragma once

#include <memory>

class TouchSequence;

// Told when the tap-code recorder has put a non-empty code into its sequence (in memory only);
// the delegate saves and pops the recorder.
class SetTouchSequenceViewControllerDelegate {
public:
    virtual ~SetTouchSequenceViewControllerDelegate() = default;
    virtual void passwordWasSettedForTouchSequence(const std::shared_ptr<TouchSequence>& touchSequence) = 0;
};
