/*
 * Runs one recording of a tap code. start remembers the sequence's current code and pushes a
 * recorder that reports back to this object. When a code arrives, the sequence is stored, or given
 * back the remembered code if the store refuses it. The recorder is then popped, and didSave runs
 * only after a successful save.
 */
#include "Classes/TouchSequence/TouchSequenceRecording.h"

#include "Classes/Common/DataModel/TouchSequence.h"
#include "Classes/Common/Utils.h"
#include "Classes/TouchSequence/SetTouchSequenceViewController.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/ui/NavigationController.h"

TouchSequenceRecording::TouchSequenceRecording(std::function<void()> didSave)
    : m_didSave(std::move(didSave))
{
}

void TouchSequenceRecording::start(const std::shared_ptr<NavigationController>& navigation, const std::shared_ptr<TouchSequence>& sequence)
{
    if (!navigation || !sequence)
        return;
    m_navigation = navigation;
    // Kept so that a refused write can restore it; a nullopt code is restored as nullopt.
    m_passwordBefore = sequence->password();
    auto recorder = std::make_shared<SetTouchSequenceViewController>(sequence);
    // The recorder is given only a weak reference to this object.
    recorder->setDelegate(weak_from_this());
    navigation->pushViewController(recorder, true);
}

void TouchSequenceRecording::passwordWasSettedForTouchSequence(const std::shared_ptr<TouchSequence>& touchSequence)
{
    // Keeps this object alive to the end of the method, even if popping the recorder drops its
    // other owners.
    auto protector = shared_from_this();
    const bool saved = TouchSequenceHelper::addTouchSequence(touchSequence);
    if (saved) {
        // A later refused write now rolls back to this code.
        m_passwordBefore = touchSequence->password();
    } else {
        touchSequence->setPassword(m_passwordBefore);
        showAlertMessage(localizedString("SettingsNotSavedMsg"), localizedString("TSWarning"));
    }
    // The recorder goes either way, so a disk that refuses the write never traps the user in
    // it; the alert stays over the screen beneath.
    if (auto navigation = m_navigation.lock())
        navigation->popViewControllerAnimated(true);
    if (saved && m_didSave)
        m_didSave();
}
