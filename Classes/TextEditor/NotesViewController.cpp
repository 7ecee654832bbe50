#include "Classes/TextEditor/NotesViewController.h"

#include "Classes/Common/CaseInsensitiveSearch.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/Utils.h"
#include "Classes/TextEditor/KeyboardSpace.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"

#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationItem.h"

#include <QStringDecoder>

std::optional<std::string> NotesViewController::readNotes()
{
    std::string path = FileManager::getMyNotesPath();
    auto bytes = FileSystem::exists(path) ? FileSystem::readTextFile(path) : std::nullopt;
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(QByteArrayView(bytes->data(), qsizetype(bytes->size())));
    if (decoder.hasError())
        return std::nullopt;
    return bytes;
}

std::shared_ptr<NotesViewController> NotesViewController::self()
{
    return std::static_pointer_cast<NotesViewController>(sharedController());
}

void NotesViewController::viewDidLoad()
{
    setTitle(localizedString("TextEditor"));
    auto root = view();
    m_txtView = std::make_shared<TextView>(root->bounds());
    m_txtView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_txtView->setDelegate(self());
    m_txtView->setFont(Font::systemFont(16));
    m_txtView->setAutocorrectionEnabled(false);
    // The default text is only shown; it is written when the user changes it and saves.
    m_txtView->setText(readNotes().value_or(localizedString("MyNotesDefaultMsg")));
    m_unchangedText = m_txtView->plainText();
    root->addSubview(m_txtView);
}

void NotesViewController::textViewDidBeginEditing(TextView&)
{
    std::weak_ptr<NotesViewController> weakSelf = self();
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, [weakSelf](BarButtonItem&) {
        if (auto strong = weakSelf.lock())
            strong->btnDone_Pressed();
    }));
    KeyboardSpace::changeHeight(m_txtView, -keyboardHeight, keyboardAnimationDuration);
}

void NotesViewController::textViewDidEndEditing(TextView&)
{
    KeyboardSpace::changeHeight(m_txtView, keyboardHeight, keyboardAnimationDuration);
}

void NotesViewController::btnDone_Pressed() { finishEditing(false); }

void NotesViewController::finishEditing(bool always)
{
    m_txtView->resignFirstResponder();
    if (always || m_txtView->plainText() != m_unchangedText) {
        const std::string text = m_txtView->text();
        // A failed write is logged by the store; the text stays, and the next Done tries again.
        if (FileManager::writeData(Value::Data(text.begin(), text.end()), FileManager::getMyNotesPath()))
            m_unchangedText = m_txtView->plainText();
    }
    navigationItem()->setRightBarButtonItem(nullptr);
}

void NotesViewController::textViewDidChange(TextView& textView)
{
    auto resetCode = TouchSequenceHelper::getResetPassword();
    if (!resetCode || !CaseInsensitiveSearch::rangeOfString(textView.text(), *resetCode))
        return;
    auto alert = std::make_shared<AlertView>(localizedString("Warning"), localizedString("ResetCodeMessage"), self(),
        localizedString("Cancel"), std::vector<std::string> { localizedString("Reset") });
    alert->show();
}

void NotesViewController::alertViewWillDismissWithButtonIndex(AlertView&, int buttonIndex)
{
    if (buttonIndex == CancelButtonIndex) {
        // The code is taken out again: the occurrence the search finds in the text as it is.
        std::string text = m_txtView->text();
        auto resetCode = TouchSequenceHelper::getResetPassword();
        auto found = resetCode ? CaseInsensitiveSearch::rangeOfString(text, *resetCode) : std::nullopt;
        if (found)
            m_txtView->setText(text.erase(found->location, found->length));
        return;
    }
    if (buttonIndex == ResetButtonIndex) {
        // A reset the disk refused must not be reported as done: the next launch would still
        // ask for the old code. The notes stay as typed, so the user can try again.
        if (!TouchSequenceHelper::resetSettings()) {
            showAlertMessage(localizedString("SettingsNotSavedMsg"), localizedString("TSWarning"));
            return;
        }
        // The file holds the default text afterwards, even when it was only shown before.
        m_txtView->setText(localizedString("MyNotesDefaultMsg"));
        finishEditing(true);
        showAlertMessage(localizedString("ReenterMsg"), localizedString("ResetSuccessful"));
    }
}
