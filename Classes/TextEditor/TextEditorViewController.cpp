/*
 * Edits one file's body and its name. loadBody reads and decodes the bytes with TextFileCodec, or
 * marks the file too large or unreadable. Each edit is checked against the file's encoding and the
 * size limit before the text view takes it. m_isChanged, set by markChanged, drives the bar: Done
 * while editing, then Save and a left Cancel button. saveChanges writes the body only after a body
 * edit, then renames the file after a changed title. close runs at most once.
 */
#include "Classes/TextEditor/TextEditorViewController.h"

#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/Utils.h"
#include "Classes/TextEditor/KeyboardSpace.h"

#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/StringFormat.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>

TextEditorViewController::TextEditorViewController(std::shared_ptr<File> file)
    : m_currentFile(std::move(file))
{
}

std::shared_ptr<TextEditorViewController> TextEditorViewController::self()
{
    return std::static_pointer_cast<TextEditorViewController>(sharedController());
}

std::string TextEditorViewController::nameWithoutExtension() const
{
    return m_currentFile ? FileSystem::deletingPathExtension(m_currentFile->name()) : std::string();
}

// With no file, the name compared against is empty.
bool TextEditorViewController::titleDiffersFromName() const { return m_txtTitle->text() != nameWithoutExtension(); }

void TextEditorViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto root = view();
    auto editor = self();

    m_txtTitle = std::make_shared<TextField>(QRectF(0, 0, titleWidth, titleHeight));
    m_txtTitle->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_txtTitle->setContentVerticalAlignment(ContentVerticalAlignment::Center);
    Utils::setTextStyle(3, m_txtTitle);
    m_txtTitle->setDelegate(editor);
    m_txtTitle->setText(nameWithoutExtension());
    navigationItem()->setTitleView(m_txtTitle);

    m_txtView = std::make_shared<TextView>(root->bounds());
    m_txtView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_txtView->setDelegate(editor);
    m_txtView->setFont(Font::systemFont(bodyFontSize));
    // LF until loadBody finds the file's own line end; it stays LF when nothing is loaded.
    m_txtView->setLineBreak(LineBreak::LineFeed);
    loadBody();
    if (!isEditable()) {
        // Nothing that could change the file: no body, no title to edit, so no Save.
        m_txtView->setEditable(false);
        m_txtTitle->setEnabled(false);
    }
    root->addSubview(m_txtView);
    // Cleared after setup, so the text just loaded counts as unchanged.
    m_isChanged = false;
}

void TextEditorViewController::loadBody()
{
    if (!m_currentFile)
        return;
    // A size that cannot be read counts as 0 and leaves the decision to the read. A 20 MB file is
    // over the 16 MB limit and is never read.
    m_tooLarge = FileSystem::fileSize(m_currentFile->path()).value_or(0) > maximumEditableBytes;
    if (m_tooLarge)
        return;
    auto bytes = FileSystem::readFile(m_currentFile->path());
    // Grown past the limit since it was measured: the same as too large from the start.
    m_tooLarge = bytes && bytes->size() > maximumEditableBytes;
    // A failed read makes isEditable false, so the empty bytes are never touched below.
    m_unreadable = !bytes;
    if (!isEditable())
        return;
    // Decoded straight from the bytes: a big file is not copied again on its way to the view.
    auto body = TextFileCodec::decode(QByteArrayView(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())));
    m_format = body.format;
    m_encodedSize = bytes->size();
    // The raw bytes are freed before the text goes to the view, so they are not held alongside the
    // view's copy.
    bytes.reset();
    // A line break typed or pasted is written as the file's own, so a note keeps one style.
    m_txtView->setLineBreak(TextFileCodec::lineBreakOf(body.text));
    m_txtView->setPlainText(body.text);
}

// Whole megabytes: 16 * 1024 * 1024 / (1024 * 1024) gives 16 MB.
std::string TextEditorViewController::sizeLimitText() { return std::to_string(maximumEditableBytes / (1024 * 1024)) + " MB"; }

void TextEditorViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // m_toldNotEditable limits the alert to the first appearance, not every reappearance.
    if (!isEditable() && !m_toldNotEditable) {
        m_toldNotEditable = true;
        showAlertMessage(m_tooLarge ? formatString(localizedString("TextTooLargeToEditMsg"), sizeLimitText())
                                    : localizedString("TextCouldNotBeReadMsg"),
            localizedString("Error"));
    }
}

void TextEditorViewController::showDoneButton()
{
    std::weak_ptr<TextEditorViewController> weakSelf = self();
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, [weakSelf](BarButtonItem&) {
        if (auto editor = weakSelf.lock())
            editor->btnDone_Pressed();
    }));
}

void TextEditorViewController::markChanged()
{
    m_isChanged = true;
    std::weak_ptr<TextEditorViewController> weakSelf = self();
    navigationItem()->setLeftBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel, [weakSelf](BarButtonItem&) {
        if (auto editor = weakSelf.lock())
            editor->btnCancel_Pressed();
    }));
}

void TextEditorViewController::textViewDidBeginEditing(TextView&)
{
    showDoneButton();
    KeyboardSpace::changeHeight(m_txtView, -keyboardHeight, keyboardAnimationDuration);
}

void TextEditorViewController::textViewDidEndEditing(TextView&) { KeyboardSpace::changeHeight(m_txtView, keyboardHeight, keyboardAnimationDuration); }

bool TextEditorViewController::textViewShouldChangeTextInRange(TextView&, const TextRange& range, const std::string& text)
{
    const QString& body = m_txtView->plainText();
    const QString typed = QString::fromStdString(text);
    // The whole edit is refused when any inserted unit has no bytes in the file's encoding. The
    // message names that character.
    if (const qsizetype unencodable = TextFileCodec::firstUnencodable(typed, m_format.encoding); unencodable >= 0) {
        // Named whole: a letter past U+FFFF is two units.
        const qsizetype length = typed[unencodable].isHighSurrogate() && unencodable + 1 < typed.size() ? 2 : 1;
        showAlertMessage(formatString(localizedString("TextCharacterNotStorableMsg"), typed.mid(unencodable, length).toStdString()),
            localizedString("TSWarning"));
        return false;
    }
    // The range is clamped into the body so the slice never runs past it; a range beyond the end
    // becomes an empty range at the end.
    const qsizetype location = std::clamp<qsizetype>(range.location, 0, body.size());
    const qsizetype end = std::clamp<qsizetype>(range.end(), location, body.size());
    const uint64_t removed = uint64_t(TextFileCodec::encodedSize(QStringView(body).sliced(location, end - location), m_format.encoding));
    const uint64_t added = uint64_t(TextFileCodec::encodedSize(typed, m_format.encoding));
    // The current size, minus the replaced text's bytes, plus the inserted bytes; min keeps the
    // unsigned subtraction from wrapping. In UTF-8, replacing "ab" (2 bytes) with "é" (2 bytes)
    // leaves the size as it was.
    const uint64_t size = m_encodedSize - std::min(removed, m_encodedSize) + added;
    // Only growing edits are refused, so a file at the limit can still be shortened or have text
    // replaced by text no longer.
    if (added > removed && size > maximumEditableBytes) {
        showAlertMessage(formatString(localizedString("TextWouldBeTooLargeMsg"), sizeLimitText()), localizedString("TSWarning"));
        return false;
    }
    // Held until textViewDidChange makes it the current size once the view has applied the edit.
    m_encodedSizeAfterEdit = size;
    return true;
}

void TextEditorViewController::textViewDidChange(TextView&)
{
    m_encodedSize = m_encodedSizeAfterEdit;
    m_bodyEdited = true;
    if (!m_isChanged)
        markChanged();
}

void TextEditorViewController::textFieldDidBeginEditing(TextField&) { showDoneButton(); }

void TextEditorViewController::textFieldDidEndEditing(TextField&)
{
    // A title edit alone counts as a change only when the field no longer matches the file name;
    // retyping the same name changes nothing.
    if (!m_isChanged && titleDiffersFromName())
        markChanged();
}

void TextEditorViewController::btnDone_Pressed()
{
    // The title is checked before the fields resign, so a pending title change turns Done into
    // Save.
    if (!m_isChanged && titleDiffersFromName())
        markChanged();
    m_txtView->resignFirstResponder();
    m_txtTitle->resignFirstResponder();
    // Nothing changed: Done goes away and no Save is offered.
    if (!m_isChanged) {
        navigationItem()->setRightBarButtonItem(nullptr);
        return;
    }
    std::weak_ptr<TextEditorViewController> weakSelf = self();
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Save, [weakSelf](BarButtonItem&) {
        if (auto editor = weakSelf.lock())
            editor->btnSave_Pressed();
    }));
    // Sets the left Cancel button again, so it shows whenever Save does.
    markChanged();
}

bool TextEditorViewController::saveChanges()
{
    // With nothing to write, or a file that cannot be edited, leaving counts as success.
    if (!m_isChanged || !isEditable()) {
        close();
        return true;
    }
    if (m_bodyEdited) {
        // The body only ever holds what its encoding can write: encode never fails here, and
        // if it did, nothing would be written in place of the text.
        auto bytes = TextFileCodec::encode(m_txtView->plainText(), m_format);
        // When the write fails, m_bodyEdited stays set and the editor stays open with the text, so
        // a later Save writes the body again.
        if (!bytes || !FileManager::writeData(*bytes, m_currentFile->path())) {
            showAlertMessage(localizedString("CouldnotSaveAlertMsg"), localizedString("Error"));
            return false;
        }
        // Written: until the next edit there is nothing to write again.
        m_bodyEdited = false;
    }
    const std::string title = m_txtTitle->text();
    // An empty title is not used as a name: the file keeps its name, and the editor does not close
    // from here.
    if (title.empty())
        return true;
    auto folder = m_currentFile->parentDirectory();
    const std::string extension = FileSystem::pathExtension(m_currentFile->name());
    // The file's own extension is kept: title "list" for "notes.txt" gives "list.txt". A name
    // without an extension gives just the title.
    const std::string newName = extension.empty() ? title : title + "." + extension;
    // The taken-name check is skipped while the title still matches, so the file never collides
    // with its own name.
    if (titleDiffersFromName() && Utils::isExistFileWithName(newName, folder)) {
        showAlertMessage(formatString(localizedString("NameTakenErrorMsg"), title), localizedString("Validation"));
        // Returns true after a name clash or a failed rename, because the body is already written
        // and nothing would be lost.
        return true;
    }
    if (!FileManager::renameEntity(m_currentFile, title)) {
        showAlertMessage(localizedString("CouldnotRenameAlertMsg"), {});
        return true;
    }
    // A manually ordered folder lists its children by name: the new name keeps the place.
    FileManager::saveDirectoryPreferecesForDirectory(folder);
    close();
    return true;
}

void TextEditorViewController::btnCancel_Pressed()
{
    // Offered only after a change, so there is always something to ask about.
    auto alert = std::make_shared<AlertView>(localizedString("TSWarning"), localizedString("TextModifiedAlertMessage"), self(),
        localizedString("No"), std::vector<std::string> { localizedString("Yes") });
    alert->show();
}

void TextEditorViewController::alertViewWillDismissWithButtonIndex(AlertView&, int)
{
    // Ends body editing before the alert goes, so the keyboard space comes back whichever button
    // is pressed.
    m_txtView->resignFirstResponder();
}

void TextEditorViewController::alertViewDidDismissWithButtonIndex(AlertView&, int buttonIndex)
{
    if (buttonIndex == NoButtonIndex) {
        // Discarding a new file deletes it and saves the folder's preferences, so no empty file is
        // left behind.
        if (m_isNew) {
            auto folder = m_currentFile->parentDirectory();
            FileManager::deleteEntity(m_currentFile);
            FileManager::saveDirectoryPreferecesForDirectory(folder);
        }
        close();
    } else if (buttonIndex == YesButtonIndex) {
        // The save's own alerts may show; the editor closes all the same, once, unless the
        // text would be lost.
        if (saveChanges())
            close();
    }
}

void TextEditorViewController::close()
{
    // Guards against a second pop: the Yes branch calls close after saveChanges may already have
    // closed.
    if (m_closed)
        return;
    m_closed = true;
    auto navigation = navigationController();
    // Pops only while this editor is on top, so a late close never removes another screen.
    if (navigation && navigation->topViewController() == sharedController())
        navigation->popViewControllerAnimated(true);
}
