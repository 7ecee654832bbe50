/*
 * Drives the tap-code recorder screen. On load, the title shows the sequence's code and the Clear
 * and Done buttons are placed. On each appearance, a fresh zone helper in edit mode is shown over
 * the view and seeded with that code. The helper reports each new word, which replaces the title.
 * Done copies the helper's code into the sequence only when it is non-empty, then tells the
 * delegate.
 */
#include "Classes/TouchSequence/SetTouchSequenceViewController.h"

#include "Classes/Common/DataModel/TouchSequence.h"
#include "Classes/Common/Utils.h"
#include "Classes/TouchSequence/EnterTouchSequenceHelper.h"
#include "Classes/TouchSequence/SetTouchSequenceViewControllerDelegate.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

SetTouchSequenceViewController::SetTouchSequenceViewController(std::shared_ptr<TouchSequence> touchSequence)
    : m_currentTouchSequence(std::move(touchSequence))
{
}

SetTouchSequenceViewController::~SetTouchSequenceViewController() = default;

void SetTouchSequenceViewController::viewDidLoad()
{
    auto password = m_currentTouchSequence ? m_currentTouchSequence->password() : std::nullopt;
    setTitle(password.value_or(std::string()));
    // The buttons' closures hold the controller weakly, so they do not keep it alive, and a press
    // after it is gone does nothing.
    std::weak_ptr<SetTouchSequenceViewController> weak = std::static_pointer_cast<SetTouchSequenceViewController>(sharedController());
    navigationItem()->setLeftBarButtonItem(
        std::make_shared<BarButtonItem>(localizedString("Clear"), BarButtonItemStyle::Bordered, [weak](BarButtonItem&) {
            if (auto self = weak.lock())
                self->btnClear_Pressed();
        }));
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, [weak](BarButtonItem&) {
        if (auto self = weak.lock())
            self->btnDone_Pressed();
    }));
}

void SetTouchSequenceViewController::viewWillAppear(bool)
{
    // While the first-start flag is set, the flag is cleared before the instruction alert is
    // shown; the result of that save is not checked.
    if (TouchSequenceHelper::isFirstStartTouchSequence()) {
        TouchSequenceHelper::setIsFirstStartTouchSequence(false);
        auto alert = std::make_shared<AlertView>(localizedString("Instruction"), localizedString("TouchSequenceInst"),
            std::weak_ptr<AlertViewDelegate>(), localizedString("OK"));
        alert->show();
    }
    // A new zone view each time the recorder shows; the one of an earlier showing goes.
    if (m_helper)
        m_helper->hide();
    m_helper = std::make_shared<EnterTouchSequenceHelper>();
    m_helper->setCurrentMode(EnterTouchSequenceModeEdit);
    m_helper->setDelegate(std::weak_ptr<EnterTouchSequenceHelperDelegate>(
        std::static_pointer_cast<SetTouchSequenceViewController>(sharedController())));
    m_helper->showInView(view());
    m_helper->setCurrentCode(m_currentTouchSequence ? m_currentTouchSequence->password() : std::nullopt);
}

void SetTouchSequenceViewController::touchSequenceWordDidChangedToWord(const std::string& word)
{
    setTitle(word);
}

void SetTouchSequenceViewController::btnClear_Pressed()
{
    if (m_helper)
        m_helper->setCurrentCode(std::string());
    setTitle(std::string());
}

void SetTouchSequenceViewController::btnDone_Pressed()
{
    auto code = m_helper ? m_helper->currentCode() : std::nullopt;
    // Refused when there is no helper, the code is missing or empty, or there is no sequence; the
    // recorder then stays open with a warning.
    if (!code || code->empty() || !m_currentTouchSequence) {
        showAlertMessage(localizedString("InvalidPasswordMsg"), localizedString("TSWarning"));
        return;
    }
    // Keeps the controller alive through the delegate call, which may pop the recorder and drop
    // the last other reference to it.
    auto protector = sharedController();
    m_currentTouchSequence->setPassword(*code);
    if (auto delegate = m_delegate.lock())
        delegate->passwordWasSettedForTouchSequence(m_currentTouchSequence);
}
