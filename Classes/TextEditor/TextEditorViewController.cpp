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

#include <QStringDecoder>
#include <QStringEncoder>

TextEditorViewController::TextEditorViewController(std::shared_ptr<File> file)
    : m_currentFile(std::move(file))
{
}

std::shared_ptr<TextEditorViewController> TextEditorViewController::self()
{
    return std::static_pointer_cast<TextEditorViewController>(sharedController());
}

std::optional<QString> TextEditorViewController::readBody(const std::string& path)
{
    auto bytes = FileSystem::readFile(path);
    if (!bytes)
        return std::nullopt;
    const QByteArrayView data(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
    // A byte order mark is kept as a character, so a save writes it back.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(data);
}

Value::Data TextEditorViewController::utf8Bytes(const QString& text)
{
    QStringEncoder utf8(QStringEncoder::Utf8);
    Value::Data bytes(size_t(utf8.requiredSpace(text.size())));
    char* start = reinterpret_cast<char*>(bytes.data());
    bytes.resize(size_t(utf8.appendToBuffer(start, text) - start));
    return bytes;
}

std::string TextEditorViewController::nameWithoutExtension() const
{
    return m_currentFile ? FileSystem::deletingPathExtension(m_currentFile->name()) : std::string();
}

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
    m_tooLarge = m_currentFile && FileSystem::fileSize(m_currentFile->path()).value_or(0) > maximumEditableBytes;
    if (m_tooLarge) {
        // Nothing that could change the file: no body, no title to edit, so no Save.
        m_txtView->setEditable(false);
        m_txtTitle->setEnabled(false);
    } else {
        m_txtView->setPlainText(m_currentFile ? readBody(m_currentFile->path()).value_or(QString()) : QString());
    }
    root->addSubview(m_txtView);
    m_isChanged = false;
}

void TextEditorViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (m_tooLarge && !m_toldTooLarge) {
        m_toldTooLarge = true;
        showAlertMessage(formatString(localizedString("TextTooLargeToEditMsg"), std::to_string(maximumEditableBytes / (1024 * 1024)) + " MB"),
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

void TextEditorViewController::textViewDidChange(TextView&)
{
    m_bodyEdited = true;
    if (!m_isChanged)
        markChanged();
}

void TextEditorViewController::textFieldDidBeginEditing(TextField&) { showDoneButton(); }

void TextEditorViewController::textFieldDidEndEditing(TextField&)
{
    if (!m_isChanged && titleDiffersFromName())
        markChanged();
}

void TextEditorViewController::btnDone_Pressed()
{
    if (!m_isChanged && titleDiffersFromName())
        markChanged();
    m_txtView->resignFirstResponder();
    m_txtTitle->resignFirstResponder();
    if (!m_isChanged) {
        navigationItem()->setRightBarButtonItem(nullptr);
        return;
    }
    std::weak_ptr<TextEditorViewController> weakSelf = self();
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Save, [weakSelf](BarButtonItem&) {
        if (auto editor = weakSelf.lock())
            editor->btnSave_Pressed();
    }));
    markChanged();
}

bool TextEditorViewController::saveChanges()
{
    if (!m_isChanged || m_tooLarge) {
        close();
        return true;
    }
    if (m_bodyEdited) {
        if (!FileManager::writeData(utf8Bytes(m_txtView->plainText()), m_currentFile->path())) {
            showAlertMessage(localizedString("CouldnotSaveAlertMsg"), localizedString("Error"));
            return false;
        }
        // Written: until the next edit there is nothing to write again.
        m_bodyEdited = false;
    }
    const std::string title = m_txtTitle->text();
    if (title.empty())
        return true;
    auto folder = m_currentFile->parentDirectory();
    const std::string extension = FileSystem::pathExtension(m_currentFile->name());
    const std::string newName = extension.empty() ? title : title + "." + extension;
    if (titleDiffersFromName() && Utils::isExistFileWithName(newName, folder)) {
        showAlertMessage(formatString(localizedString("NameTakenErrorMsg"), title), localizedString("Validation"));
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
    m_txtView->resignFirstResponder();
}

void TextEditorViewController::alertViewDidDismissWithButtonIndex(AlertView&, int buttonIndex)
{
    if (buttonIndex == NoButtonIndex) {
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
    if (m_closed)
        return;
    m_closed = true;
    auto navigation = navigationController();
    if (navigation && navigation->topViewController() == sharedController())
        navigation->popViewControllerAnimated(true);
}
