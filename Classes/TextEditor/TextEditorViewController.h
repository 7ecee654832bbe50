#pragma once

// The text editor: one vault text file, its name (without extension) in an editable field as
// the navigation bar's title and its body filling the screen. The browser opens it on a tapped
// text file, and, marked as new, on the empty file it has just made.
//
// Buttons follow the editing: Done while a field is edited; after a change, Cancel in place of
// the back button and, once editing ends, Save. Save writes the body and renames the file when
// the title changed; Cancel asks first, and "No" deletes a new file.
//
// What is kept safe:
// - A save changes only what was edited: the body is read with TextFileCodec, which keeps every
//   byte it cannot show as a character (a stray byte in UTF-8, the odd last byte of UTF-16) and
//   knows UTF-16 by its byte order mark and Windows-1252 by its bytes, and it is written back
//   the same way. A character the file's encoding cannot hold is not taken, and says so. The
//   body is written only when the user edited it, so a rename alone never rewrites the file.
// - A typed or pasted line break takes the file's line end (CR LF or LF, as most of its lines
//   end; LF for a new or empty file), so a note written on Windows does not end up with mixed
//   line ends.
// - The name check uses the file's own extension, and a taken name is refused; the store's
//   rename never replaces a file either.
// - A body that could not be written keeps the editor open with its text and says so.
// - A file larger than maximumEditableBytes is not read at all (the whole text lives in
//   memory, twice while it is saved): the editor says it is too large, shows nothing editable
//   and offers no Save, so nothing can cut the file short. A file that cannot be read is shown
//   the same way, never as an empty body a save would write over it. Typing and pasting stop
//   at the limit with a message, so what the editor saves it opens again. Up to that size the
//   text view lays out only what shows, so even one line of megabytes opens and edits at once.

#include "Classes/TextEditor/TextFileCodec.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>

class File;

class TextEditorViewController : public ViewController,
                                 public TextViewDelegate,
                                 public TextFieldDelegate,
                                 public AlertViewDelegate {
public:
    // Room the keyboard takes from the body while it is edited.
    static constexpr double keyboardHeight = 172;
    static constexpr double keyboardAnimationDuration = 0.3;
    static constexpr double titleWidth = 190;
    static constexpr double titleHeight = 35;
    static constexpr double bodyFontSize = 16;
    // The largest text file the editor opens: notes and logs of any ordinary size. Opening,
    // a keystroke and a save do not grow with the text's layout, only reading and writing
    // its bytes do (bench/text-editor-bench).
    static constexpr uint64_t maximumEditableBytes = 16 * 1024 * 1024;
    enum CancelAlertButton { NoButtonIndex = 0, YesButtonIndex = 1 };

    explicit TextEditorViewController(std::shared_ptr<File> file);

    bool isNew() const { return m_isNew; }
    void setIsNew(bool isNew) { m_isNew = isNew; }
    bool isChanged() const { return m_isChanged; }
    // The file is over maximumEditableBytes: shown as too large, nothing editable.
    bool isTooLargeToEdit() const { return m_tooLarge; }
    // The file's bytes could not be read: shown as such, nothing editable.
    bool isUnreadable() const { return m_unreadable; }
    // How the body is written back: as the file was read.
    const TextFileCodec::Format& format() const { return m_format; }
    const std::shared_ptr<File>& currentFile() const { return m_currentFile; }
    const std::shared_ptr<TextView>& txtView() const { return m_txtView; }
    const std::shared_ptr<TextField>& txtTitle() const { return m_txtTitle; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void btnDone_Pressed();
    void btnSave_Pressed() { saveChanges(); }
    void btnCancel_Pressed();
    // Writes an edited body, then renames the file after a changed title and closes. Answers
    // false only when the body could not be written (the editor then stays with the text).
    bool saveChanges();

    // TextViewDelegate
    void textViewDidBeginEditing(TextView&) override;
    void textViewDidEndEditing(TextView&) override;
    // Refuses, with a message, a character the file's encoding cannot hold and an edit that
    // would take the written file past maximumEditableBytes.
    bool textViewShouldChangeTextInRange(TextView&, const TextRange& range, const std::string& text) override;
    void textViewDidChange(TextView&) override;
    // TextFieldDelegate
    void textFieldDidBeginEditing(TextField&) override;
    void textFieldDidEndEditing(TextField&) override;
    // AlertViewDelegate: the Cancel question.
    void alertViewWillDismissWithButtonIndex(AlertView&, int buttonIndex) override;
    void alertViewDidDismissWithButtonIndex(AlertView&, int buttonIndex) override;

private:
    std::shared_ptr<TextEditorViewController> self();
    // Reads the file into the body, or marks why it is not editable.
    void loadBody();
    bool isEditable() const { return !m_tooLarge && !m_unreadable; }
    // maximumEditableBytes as the messages name it.
    static std::string sizeLimitText();
    std::string nameWithoutExtension() const;
    bool titleDiffersFromName() const;
    void markChanged();
    void showDoneButton();
    // Leaves the editor; a second call does nothing.
    void close();

    std::shared_ptr<TextView> m_txtView;
    std::shared_ptr<TextField> m_txtTitle;
    bool m_isChanged { false };
    std::shared_ptr<File> m_currentFile;
    bool m_isNew { false };
    bool m_bodyEdited { false };
    bool m_closed { false };
    bool m_tooLarge { false };
    bool m_unreadable { false };
    bool m_toldNotEditable { false };
    TextFileCodec::Format m_format;
    // The size of the body as it would be written, kept along with each edit.
    uint64_t m_encodedSize { 0 };
    uint64_t m_encodedSizeAfterEdit { 0 };
};
