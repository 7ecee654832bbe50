#pragma once

// The decoy notes screen: what a failed entry shows, a plain notepad over the notes file
// (Library/MyNotes, UTF-8). It also hides the way back from a forgotten tap code: typing the
// reset code anywhere in the notes, in any case, offers to reset the protection settings.
//
// The code is looked for in the text as it stands (one case-insensitive search), so the
// occurrence that Cancel removes is exactly the one that was found, whatever case mapping does
// to the lengths of other characters. Changes made by the screen itself raise no alert.
//
// Done writes the notes only when their text differs from what was shown or last written: a
// notes file that is not UTF-8 is shown as the default text, and tapping in and out of it must
// not put that text in its place. A reset writes the default text whatever was shown.

#include "platform/ui/AlertView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <QString>
#include <memory>
#include <optional>
#include <string>

class NotesViewController : public ViewController, public TextViewDelegate, public AlertViewDelegate {
public:
    // The keyboard covers this much of the screen while the notes are edited.
    static constexpr double keyboardHeight = 216;
    static constexpr double keyboardAnimationDuration = 0.3;
    enum ResetAlertButton { CancelButtonIndex = 0, ResetButtonIndex = 1 };

    const std::shared_ptr<TextView>& txtView() const { return m_txtView; }

    // The notes as stored: nullopt when the file is missing or is not UTF-8.
    static std::optional<std::string> readNotes();

    void viewDidLoad() override;

    void textViewDidBeginEditing(TextView&) override;
    void textViewDidEndEditing(TextView&) override;
    void textViewDidChange(TextView& textView) override;
    void btnDone_Pressed();

    void alertViewWillDismissWithButtonIndex(AlertView&, int buttonIndex) override;

private:
    std::shared_ptr<NotesViewController> self();
    // Ends editing and takes the Done button away; writes the notes when `always` or when
    // their text is not what the file was last known to hold.
    void finishEditing(bool always);

    std::shared_ptr<TextView> m_txtView;
    // The text shown from the file, or last written to it.
    QString m_unchangedText;
};
