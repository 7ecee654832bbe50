#pragma once

// The tap-code recorder: the lock screen's eight zones in edit mode (letters and guide lines
// shown, no timers, nothing decided) over the whole screen. Taps extend the sequence's current
// code, which the title shows as it grows; Clear empties it; Done puts a non-empty code into the
// sequence and tells the delegate, or warns and stays. The recorder never unlocks anything and
// never touches the settings store's current sequence. The title is the one place the code is
// shown.

#include "Classes/TouchSequence/EnterTouchSequenceHelperDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>

class EnterTouchSequenceHelper;
class SetTouchSequenceViewControllerDelegate;
class TouchSequence;

class SetTouchSequenceViewController : public ViewController, public EnterTouchSequenceHelperDelegate {
public:
    explicit SetTouchSequenceViewController(std::shared_ptr<TouchSequence> touchSequence);
    ~SetTouchSequenceViewController() override;

    const std::shared_ptr<EnterTouchSequenceHelper>& helper() const { return m_helper; }
    const std::shared_ptr<TouchSequence>& currentTouchSequence() const { return m_currentTouchSequence; }
    std::shared_ptr<SetTouchSequenceViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<SetTouchSequenceViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void btnClear_Pressed();
    void btnDone_Pressed();

    // EnterTouchSequenceHelperDelegate
    void touchSequenceWordDidChangedToWord(const std::string& word) override;
    void touchSequenceWasSetted() override { }

private:
    std::shared_ptr<EnterTouchSequenceHelper> m_helper;
    std::shared_ptr<TouchSequence> m_currentTouchSequence;
    std::weak_ptr<SetTouchSequenceViewControllerDelegate> m_delegate;
};
