/*
 * Tests the text editor as it is opened from the Text folder of the browser fixture. Each test
 * makes a file, taps it open, edits the title field or the body through the test driver or
 * HostKeyboard, and finishes with Done then Save, or with Cancel. It then checks the bytes on
 * disk, the navigation stack and any alert. The cases cover renames and name clashes, the byte
 * limit maximumEditableBytes, unreadable files, and encodings: UTF-8 with stray bytes, UTF-16 of
 * either byte order and Windows-1252. In each case a save must keep every byte outside the edit
 * and write line breaks in the file's own style.
 */
#include "tests/Classes/FileManagerControllers/BaseDirectoryClasses/BrowserScreenFixture.h"

#include "Classes/TextEditor/TextEditorViewController.h"
#include "Classes/TextEditor/TextFileCodec.h"
#include "platform/core/StringFormat.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButton.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Responder.h"
#include "tests/Classes/SnapshotForViewing.h"
#include "tests/platform/ui/HostKeyboard.h"
#include "tests/support/Measured.h"

#include <QElapsedTimer>

#include <cerrno>
#include <unistd.h>

namespace {

class TextEditorTest : public BrowserScreenTest {
protected:
    std::shared_ptr<Directory> textFolder() { return FileManager::getDefaultDirectoryForFileType(FileTypeText); }

    // Taps the file's row in the Text folder and answers the editor it opens.
    std::shared_ptr<TextEditorViewController> openEditor(const std::shared_ptr<File>& file)
    {
        // openFromRoot starts at the browser's root and taps down to the file; the editor it opens
        // must then be on top.
        openFromRoot(textFolder(), file);
        auto editor = top<TextEditorViewController>();
        EXPECT_TRUE(editor) << "no editor on top";
        return editor;
    }

    std::string contentOf(const std::string& name)
    {
        // "<missing>" stands in for an absent file, so a comparison fails with a readable value
        // instead of an empty optional.
        return FileSystem::readTextFile(FileSystem::join(textFolder()->path(), name)).value_or("<missing>");
    }

    void typeInBody(TextEditorViewController& editor, const std::string& text)
    {
        driver().tap(*editor.txtView());
        // The cursor goes to the end in UTF-16 units (the QString size), not bytes, so the typed
        // text is appended.
        editor.txtView()->setSelectedRange({ int(QString::fromStdString(editor.txtView()->text()).size()), 0 });
        driver().typeText(text);
    }

    void retitle(TextEditorViewController& editor, const std::string& title)
    {
        driver().tap(*editor.txtTitle());
        // The whole title is selected so that typing replaces it. An empty title is made by
        // deleting the selection, since typing an empty string would change nothing.
        editor.txtTitle()->setSelectedRange({ 0, int(QString::fromStdString(editor.txtTitle()->text()).size()) });
        if (title.empty())
            driver().pressDelete();
        else
            driver().typeText(title);
    }

    static void press(const std::shared_ptr<BarButtonItem>& item, BarButtonSystemItem expected)
    {
        // ASSERT in a void helper only returns from the helper, so a wrong item skips the press
        // while the test carries on and fails later.
        ASSERT_TRUE(item);
        ASSERT_EQ(item->systemItem(), expected);
        item->press();
    }

    // Puts the cursor just after the first `marker` in the body and types `text` there.
    void typeAfter(TextEditorViewController& editor, char16_t marker, const std::string& text)
    {
        driver().tap(*editor.txtView());
        // indexOf counts UTF-16 units, the same units the selected range uses, so at + 1 is the
        // position just past the marker.
        const qsizetype at = editor.txtView()->plainText().indexOf(QChar(marker));
        ASSERT_GE(at, 0);
        editor.txtView()->setSelectedRange({ int(at) + 1, 0 });
        driver().typeText(text);
    }

    // The body as it is drawn: a lone surrogate (in UTF-8, a byte that is no character) shows
    // as U+FFFD.
    static std::string drawnText(const TextEditorViewController& editor)
    {
        QString text = editor.txtView()->plainText();
        // A valid high-low pair is skipped whole; any other surrogate becomes U+FFFD. toStdString
        // then gives UTF-8 to compare with the cases' drawn strings.
        for (qsizetype index = 0; index < text.size(); ++index) {
            if (text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
                ++index; // with its low half, a character
            else if (text[index].isSurrogate())
                text[index] = QChar::ReplacementCharacter;
        }
        return text.toStdString();
    }

    // The alert on top says `message`; it is answered.
    void expectAlert(const std::string& message)
    {
        auto alert = AlertView::visibleAlert();
        ASSERT_TRUE(alert) << message;
        EXPECT_EQ(alert->message(), message);
        // Button 0 dismisses the alert, so the next step starts with no alert up.
        driver().pressAlertButton(0);
    }

    // Done, then Save, tapped on the navigation bar's buttons; the editor goes back to the folder.
    void tapDoneAndSave()
    {
        // One view serves both buttons: after Done it holds Save. A stack of two means the editor
        // is gone and the folder is on top.
        driver().tap(*navigation->navigationBar()->rightView()); // Done
        driver().tap(*navigation->navigationBar()->rightView()); // Save
        driver().advance(1.0);
        EXPECT_EQ(navigation->viewControllers().size(), 2u) << "saved and back in the Text folder";
    }

    // Done, then Save, as the user saves.
    void doneAndSave(TextEditorViewController& editor)
    {
        // Pressed on the items rather than tapped on the bar; each is checked to be Done and then
        // Save, so an editor in the wrong state fails here.
        press(editor.navigationItem()->rightBarButtonItem(), BarButtonSystemItem::Done);
        press(editor.navigationItem()->rightBarButtonItem(), BarButtonSystemItem::Save);
        driver().advance(1.0);
    }
};

TEST_F(TextEditorTest, editedBodyAndNewTitleAreSavedAndTheEditorGoesBackToTheBrowser)
{
    auto file = fileIn(textFolder(), "notes.txt", "Shopping");
    auto editor = openEditor(file);
    ASSERT_TRUE(editor);
    auto item = editor->navigationItem();
    EXPECT_EQ(item->titleView(), editor->txtTitle());
    EXPECT_EQ(editor->txtTitle()->text(), "notes");
    EXPECT_EQ(editor->txtTitle()->frame().size(), QSizeF(190, 35));
    EXPECT_EQ(editor->txtView()->text(), "Shopping");
    EXPECT_FALSE(editor->isNew());
    // Until something changes, the bar has neither item and the back button shows in place of
    // Cancel.
    EXPECT_FALSE(item->leftBarButtonItem()) << "the back button until something changes";
    EXPECT_FALSE(item->rightBarButtonItem());

    const double fullHeight = editor->txtView()->frame().height();
    typeInBody(*editor, " list");
    // The height is checked only after the keyboard animation has run for its full duration.
    driver().advance(TextEditorViewController::keyboardAnimationDuration);
    EXPECT_EQ(editor->txtView()->frame().height(), fullHeight - TextEditorViewController::keyboardHeight);
    EXPECT_TRUE(editor->isChanged());
    ASSERT_TRUE(item->leftBarButtonItem());
    EXPECT_EQ(item->leftBarButtonItem()->systemItem(), BarButtonSystemItem::Cancel);
    saveSnapshotForViewing(driver(), "text-editor-editing");

    retitle(*editor, "groceries");
    // Done ends editing in both fields and brings the body back to fullHeight; only then does the
    // right item become Save.
    press(item->rightBarButtonItem(), BarButtonSystemItem::Done);
    driver().advance(TextEditorViewController::keyboardAnimationDuration);
    EXPECT_EQ(editor->txtView()->frame().height(), fullHeight);
    EXPECT_FALSE(editor->txtView()->isFirstResponder());
    EXPECT_FALSE(editor->txtTitle()->isFirstResponder());
    press(item->rightBarButtonItem(), BarButtonSystemItem::Save);
    driver().advance(1.0);

    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "back in the Text folder";
    EXPECT_EQ(topBrowser()->currentDirectory(), textFolder());
    // Save wrote the body under the new title's name and removed the old name, and the browser
    // lists the new one.
    EXPECT_EQ(contentOf("groceries.txt"), "Shopping list");
    EXPECT_FALSE(FileSystem::exists(FileSystem::join(textFolder()->path(), "notes.txt")));
    EXPECT_TRUE(lists(textFolder(), "groceries.txt"));
}

TEST_F(TextEditorTest, aTakenOrEmptyTitleKeepsTheNameAndTheEditorWhileTheBodyIsSaved)
{
    struct Case {
        const char* name;
        const char* file;
        const char* sibling;
        const char* title;
        const char* alertKey;
    };
    // A taken name, whatever the case of its extension, and an empty title both keep the old name:
    // the body is saved under it and the editor stays. Only the clash raises a Validation alert
    // that names the title.
    for (const Case& c : { Case { "taken name", "mine1.txt", "taken1.txt", "taken1", "NameTakenErrorMsg" },
             Case { "taken name, upper-case extension", "mine2.TXT", "taken2.TXT", "taken2", "NameTakenErrorMsg" },
             Case { "empty title", "mine3.txt", nullptr, "", nullptr } }) {
        auto file = fileIn(textFolder(), c.file, "old");
        if (c.sibling)
            fileIn(textFolder(), c.sibling, "theirs");
        auto editor = openEditor(file);
        ASSERT_TRUE(editor) << c.name;
        typeInBody(*editor, " new");
        retitle(*editor, c.title);
        doneAndSave(*editor);

        EXPECT_EQ(top<TextEditorViewController>(), editor) << c.name << ": the editor stays";
        EXPECT_EQ(contentOf(c.file), "old new") << c.name;
        EXPECT_EQ(file->name(), c.file) << c.name;
        if (c.sibling) {
            EXPECT_EQ(contentOf(c.sibling), "theirs") << c.name << ": never overwritten";
        }
        auto alert = AlertView::visibleAlert();
        if (c.alertKey) {
            ASSERT_TRUE(alert) << c.name;
            EXPECT_EQ(alert->title(), localizedString("Validation")) << c.name;
            EXPECT_EQ(alert->message(), formatString(localizedString(c.alertKey), c.title)) << c.name;
            driver().pressAlertButton(0);
        } else {
            EXPECT_FALSE(alert) << c.name;
        }
    }
}

TEST_F(TextEditorTest, cancelAsksAndClosesOnceWhateverTheAnswer)
{
    struct Case {
        const char* name;
        bool isNew;
        const char* answerKey;
        const char* title;
        const char* expectedFile; // what the Text folder then holds under which content
        const char* expectedContent;
        const char* alertKey;
    };
    // busy.txt makes the title "busy" taken for the fourth case.
    fileIn(textFolder(), "busy.txt", "someone else's");
    int row = 0;
    for (const Case& c : {
             Case { "new file, No", true, "No", nullptr, nullptr, nullptr, nullptr },
             Case { "existing file, No", false, "No", nullptr, "draft1.txt", "draft", nullptr },
             Case { "Yes with a free title", false, "Yes", "final", "final.txt", "draft edited", nullptr },
             Case { "Yes with a taken title", false, "Yes", "busy", "draft3.txt", "draft edited", "NameTakenErrorMsg" },
             Case { "new file, Yes", true, "Yes", nullptr, "draft4.txt", "draft edited", nullptr },
         }) {
        // row counts from 0, so case N edits draftN.txt; the expectedFile entries name those
        // files.
        const std::string fileName = "draft" + std::to_string(row++) + ".txt";
        auto file = fileIn(textFolder(), fileName, c.isNew ? "" : "draft");
        std::shared_ptr<TextEditorViewController> editor;
        if (c.isNew) {
            // As the browser opens the file it has just made.
            showRoot();
            tapItem(textFolder());
            editor = std::make_shared<TextEditorViewController>(file);
            editor->setIsNew(true);
            navigation->pushViewController(editor, true);
            driver().advance(1.0);
        } else {
            editor = openEditor(file);
        }
        ASSERT_TRUE(editor) << c.name;
        // A new file starts empty and gets "draft edited" whole; an existing one holds "draft" and
        // gets " edited", so both hold "draft edited" after a Yes.
        typeInBody(*editor, c.isNew ? "draft edited" : " edited");
        if (c.title)
            retitle(*editor, c.title);
        press(editor->navigationItem()->leftBarButtonItem(), BarButtonSystemItem::Cancel);
        auto question = AlertView::visibleAlert();
        ASSERT_TRUE(question) << c.name;
        EXPECT_EQ(question->title(), localizedString("TSWarning")) << c.name;
        EXPECT_EQ(question->message(), localizedString("TextModifiedAlertMessage")) << c.name;
        ASSERT_TRUE(driver().pressAlertButton(localizedString(c.answerKey))) << c.name;
        driver().advance(1.0);

        // Whatever the answer, exactly one screen is closed: the editor.
        EXPECT_EQ(navigation->viewControllers().size(), 2u) << c.name << ": one screen back, no further";
        EXPECT_EQ(topBrowser()->currentDirectory(), textFolder()) << c.name;
        if (c.expectedFile) {
            EXPECT_EQ(contentOf(c.expectedFile), c.expectedContent) << c.name;
            EXPECT_TRUE(lists(textFolder(), c.expectedFile)) << c.name;
        } else {
            // No on a new file leaves no file, on disk or in the browser's rows.
            EXPECT_FALSE(FileSystem::exists(FileSystem::join(textFolder()->path(), fileName))) << c.name;
            EXPECT_FALSE(lists(textFolder(), fileName)) << c.name;
            auto rows = topBrowser()->filteredItems();
            EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [&](const auto& item) { return item == file; }))
                << c.name << ": the browser no longer lists it";
        }
        auto alert = AlertView::visibleAlert();
        EXPECT_EQ(bool(alert), c.alertKey != nullptr) << c.name;
        if (alert) {
            EXPECT_EQ(alert->message(), formatString(localizedString(c.alertKey), c.title)) << c.name;
            driver().pressAlertButton(0);
        }
    }
}

TEST_F(TextEditorTest, textThatIsNotUtf8OpensAsWindows1252AndARenameAloneLeavesItsBytes)
{
    // Bytes that are not valid UTF-8, which the editor reads as Windows-1252 and shows as the
    // UTF-8 on the next line.
    const std::string latin1 = "caf\xE9 cr\xE8me";
    auto file = fileIn(textFolder(), "menu.txt", latin1);
    auto editor = openEditor(file);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->txtView()->text(), "caf\xC3\xA9 cr\xC3\xA8me");

    retitle(*editor, "carte");
    doneAndSave(*editor);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    // A rename alone keeps the original bytes; nothing is converted to UTF-8.
    EXPECT_EQ(contentOf("carte.txt"), latin1) << "renamed, not rewritten";

    // An edited body is written back as Windows-1252, as it was read.
    editor = openEditor(file);
    ASSERT_TRUE(editor);
    typeInBody(*editor, "!");
    doneAndSave(*editor);
    EXPECT_EQ(contentOf("carte.txt"), latin1 + "!");
}

TEST_F(TextEditorTest, aBodyThatCannotBeWrittenKeepsTheEditorAndItsText)
{
    auto file = fileIn(textFolder(), "notes.txt", "kept");
    auto editor = openEditor(file);
    ASSERT_TRUE(editor);
    typeInBody(*editor, " and more");
    // Something took the file's place: the write cannot replace it.
    ASSERT_TRUE(FileSystem::removeItem(file->path()));
    ASSERT_TRUE(FileSystem::createDirectory(file->path()));

    doneAndSave(*editor);
    EXPECT_EQ(top<TextEditorViewController>(), editor);
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), localizedString("CouldnotSaveAlertMsg"));
    driver().pressAlertButton(0);

    // Nor does Cancel's Yes throw the text away.
    press(editor->navigationItem()->leftBarButtonItem(), BarButtonSystemItem::Cancel);
    ASSERT_TRUE(driver().pressAlertButton(localizedString("Yes")));
    driver().advance(1.0);
    // Yes tries the save again. It fails again, so the editor and its text stay and the same alert
    // shows.
    EXPECT_EQ(top<TextEditorViewController>(), editor);
    EXPECT_EQ(editor->txtView()->text(), "kept and more");
    ASSERT_TRUE(AlertView::visibleAlert());
    EXPECT_EQ(AlertView::visibleAlert()->message(), localizedString("CouldnotSaveAlertMsg"));
}

} // namespace

namespace {

TEST_F(TextEditorTest, aFileOverTheLimitIsNotReadAndOffersNothingThatCouldChangeIt)
{
    struct Case {
        const char* name;
        uint64_t size;
        bool editable;
    };
    const uint64_t limit = TextEditorViewController::maximumEditableBytes;
    for (const Case& c : { Case { "exactly the limit", limit, true }, Case { "one byte more", limit + 1, false },
             Case { "200 MB", 200ull * 1024 * 1024, false } }) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".txt";
        // Lines of text up to the limit; sparse beyond it, so a large file costs no disk.
        std::string text;
        // The string fills at most limit bytes of 80-byte lines; for the cases over the limit,
        // truncate below adds the rest.
        while (text.size() < std::min(c.size, limit))
            text += std::string(79, 'a') + "\n";
        text.resize(std::min(c.size, limit));
        auto file = fileIn(textFolder(), name, text);
        // truncate grows the file to c.size; the bytes past the written text read back as zeros.
        ASSERT_EQ(::truncate(file->path().c_str(), off_t(c.size)), 0);
        QElapsedTimer opening;
        opening.start();
        auto editor = openEditor(file);
        ASSERT_TRUE(editor);
        driver().advance(1.0);
        // The time to open the file is recorded for each case.
        measured(std::string(c.name) + "_open_ms", std::to_string(opening.elapsed()));

        EXPECT_EQ(editor->isTooLargeToEdit(), !c.editable);
        EXPECT_EQ(editor->txtView()->isEditable(), c.editable);
        EXPECT_EQ(editor->txtTitle()->isEnabled(), c.editable);
        // The lines are ASCII, so a file at the limit shows exactly c.size bytes; one over the
        // limit shows nothing.
        EXPECT_EQ(editor->txtView()->text().size(), c.editable ? c.size : 0);
        auto alert = AlertView::visibleAlert();
        if (c.editable) {
            EXPECT_FALSE(alert);
        } else {
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), localizedString("Error"));
            // The message gives the limit in whole MB; for example, a limit of 16 MiB gives "16
            // MB".
            EXPECT_NE(alert->message().find(std::to_string(limit / (1024 * 1024)) + " MB"), std::string::npos) << alert->message();
            ASSERT_TRUE(driver().pressAlertButton(0));
            driver().advance(1.0);
            // Taps and typing on a refused file must bring up neither Done nor Save, and must not
            // mark the text as changed.
            driver().tap(*editor->txtView());
            driver().tap(*editor->txtTitle());
            driver().typeText("cut");
            EXPECT_FALSE(editor->navigationItem()->rightBarButtonItem()) << "no Done, no Save";
            EXPECT_FALSE(editor->navigationItem()->leftBarButtonItem()) << "the back button stays";
            EXPECT_FALSE(editor->isChanged());
        }
        auto back = navigation->navigationBar()->backButton();
        ASSERT_TRUE(back);
        driver().tap(*back);
        driver().advance(1.0);
        EXPECT_FALSE(top<TextEditorViewController>()) << "Back leaves the editor";
        // Going back leaves the file at its full size, sparse part and all.
        EXPECT_EQ(FileSystem::fileSize(file->path()), c.size) << "the file is as it was";
        // Back to the root for the next case's openEditor.
        navigation->popToRootViewControllerAnimated(false);
        driver().advance(1.0);
    }
}

} // namespace

namespace {

// Lines of 40 to 120 characters, some ending in CR LF, with tabs, accents and no-break spaces:
// `size` bytes, or one line of them.
std::string bigText(size_t size, bool lines)
{
    std::string text;
    text.reserve(size);
    for (size_t line = 0; text.size() < size; ++line) {
        text += "Line " + std::to_string(line) + ":\tcaf\xC3\xA9 au lait\xC2\xA0\xE2\x80\x94 ";
        text.append(20 + line % 80, "abcdefgh "[line % 9]);
        if (lines)
            text += line % 3 == 0 ? "\r\n" : "\n";
        else
            text += ' ';
    }
    // Never cut inside a character: what is left after the last ASCII byte becomes dots.
    text.resize(size);
    // Trailing bytes with the high bit set are turned into dots, so a multi-byte character cut by
    // the resize leaves no partial sequence. A whole character at the end is dotted too, and the
    // size stays at size bytes.
    size_t ascii = text.size();
    while (ascii > 0 && (text[ascii - 1] & 0x80) != 0)
        --ascii;
    std::fill(text.begin() + std::ptrdiff_t(ascii), text.end(), '.');
    return text;
}

TEST_F(TextEditorTest, bigTextsOpenScrollToTheEndTakeAKeystrokeAndSaveTheirExactBytes)
{
    struct Case {
        const char* name;
        std::string text;
    };
    // One byte short of the limit, so the keystroke is taken.
    for (const Case& c : { Case { "16 MiB of lines", bigText(TextEditorViewController::maximumEditableBytes - 1, true) },
             Case { "one line of 1 MiB after a byte order mark", "\xEF\xBB\xBF" + bigText(1024 * 1024, false) } }) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".txt";
        auto file = fileIn(textFolder(), name, c.text);
        auto editor = openEditor(file);
        ASSERT_TRUE(editor);
        EXPECT_FALSE(editor->isTooLargeToEdit());
        EXPECT_FALSE(AlertView::visibleAlert());
        auto body = editor->txtView();
        EXPECT_EQ(body->closestPositionToPoint(body->bounds().topLeft()), 0);

        // To the end, as far as the content reaches once the end is laid out.
        for (int pass = 0; pass < 8 && body->contentOffset() != body->maximumContentOffset(); ++pass) {
            body->setContentOffset(body->maximumContentOffset());
            driver().runPending();
        }
        const int end = int(body->plainText().size());
        // A point near the bottom right, just inside the text inset, lies on the last line.
        const QPointF lastLine(body->bounds().right() - 1, body->bounds().bottom() - TextView::textInset - 4);
        EXPECT_EQ(body->closestPositionToPoint(lastLine), end) << "the end of the text shows";
        saveSnapshotForViewing(driver(), std::string("text-editor-at-the-end-of-") + c.name);

        driver().tapAt(TestDriver::screenPoint(*body, lastLine));
        driver().advance(TextEditorViewController::keyboardAnimationDuration);
        ASSERT_TRUE(body->isFirstResponder());
        // The tap on the last line puts the cursor at the very end, so "!" is appended.
        EXPECT_EQ(body->selectedRange(), (TextRange { end, 0 }));
        driver().typeText("!");
        doneAndSave(*editor);

        EXPECT_EQ(navigation->viewControllers().size(), 2u) << "saved and back in the Text folder";
        const std::string saved = contentOf(name);
        EXPECT_EQ(saved.size(), c.text.size() + 1);
        // EXPECT_TRUE on == rather than EXPECT_EQ, so a failure does not print both multi-megabyte
        // strings.
        EXPECT_TRUE(saved == c.text + "!") << "the exact bytes, CR LF and all";
    }
}

} // namespace

namespace {

using namespace std::string_literals;

// The bytes of `text` in UTF-16 of the byte order given, without a byte order mark.
std::string utf16(std::u16string_view text, bool bigEndian)
{
    std::string bytes;
    for (const char16_t unit : text) {
        // Each UTF-16 unit becomes two bytes, high first for big-endian. For example, unit 0x00E9
        // gives 0x00 0xE9 big-endian and 0xE9 0x00 little-endian. A pair of surrogates is two
        // units, so it gives four bytes.
        const char high = char(unit >> 8);
        const char low = char(unit & 0xFF);
        bytes += bigEndian ? std::string { high, low } : std::string { low, high };
    }
    return bytes;
}
std::string utf16le(std::u16string_view text) { return utf16(text, false); }
std::string utf16be(std::u16string_view text) { return utf16(text, true); }

TEST_F(TextEditorTest, aSaveWritesBackEveryByteOutsideTheEditAsItWasRead)
{
    struct Case {
        const char* name;
        std::string before; // the file up to its marker "|", which the character is typed after
        std::string after;
        std::string typed;
        std::string typedBytes;
        std::string drawn; // U+FFFD where a byte is no character
    };
    for (const Case& c : {
             Case { "UTF-8 with a stray byte", "Grüße aus Köln \xFF" "💩|", " 🎉 schön", "💩", "💩",
                 "Grüße aus Köln �💩| 🎉 schön" },
             Case { "UTF-8 whose last character is cut off", "naïve |", "café déjà \xE2\x82", "x", "x",
                 "naïve |café déjà ��" },
             Case { "UTF-8 with bytes that spell a surrogate", "naïve café \xED\xB3\xBF|", " déjà vu", "é", "é",
                 "naïve café ���| déjà vu" },
             Case { "pure Latin-1", "caf\xE9 cr\xE8me|", " br\xFBl\xE9" "e", "ä", "\xE4", "café crème| brûlée" },
             Case { "Windows-1252 with curly quotes, a euro and its undefined bytes",
                 "He said \x93hello\x94 \x96 caf\xE9 \x80" "5|", " \x81\x8D\x8F\x90\x9D \x85", "„€“’", "\x84\x80\x93\x92",
                 "He said “hello” – café €5| \u0081\u008D\u008F\u0090\u009D …" },
             Case { "UTF-16 little-endian with a surrogate of the stray-byte range",
                 "\xFF\xFE" + utf16le(u"Grüße ") + utf16le(u"\xDCFF") + utf16le(u" aus Köln 💩|"),
                 utf16le(u"\r\n🎉 schön"), "€é", utf16le(u"€é"), "Grüße � aus Köln 💩|\r\n🎉 schön" },
             Case { "UTF-16 big-endian with a lone high surrogate and an odd last byte",
                 "\xFE\xFF" + utf16be(u"naïve ") + utf16be(u"\xD83D") + utf16be(u"café|"), utf16be(u" déjà vu\n") + "\x0A", "€é",
                 utf16be(u"€é"), "naïve �café| déjà vu\n" },
             Case { "UTF-8 with a byte order mark and CR LF", "\xEF\xBB\xBF" "first line\r\nsec|", "ond line\r\nthird\r\n", "é", "é",
                 "\xEF\xBB\xBF" "first line\r\nsec|ond line\r\nthird\r\n" },
             Case { "a NUL byte", "one\0two|"s, " three", "x", "x", "one\0two| three"s },
         }) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".txt";
        // The marker "|" is part of the file itself; it gives the typing a place and is kept in
        // what is saved.
        auto file = fileIn(textFolder(), name, c.before + c.after);
        auto editor = openEditor(file);
        ASSERT_TRUE(editor);
        // drawn holds U+FFFD for each byte or unit that is no character, as drawnText shows it.
        EXPECT_EQ(drawnText(*editor), c.drawn);
        saveSnapshotForViewing(driver(), "text-editor-" + std::string(c.name));

        typeAfter(*editor, u'|', c.typed);
        EXPECT_FALSE(AlertView::visibleAlert());
        doneAndSave(*editor);
        EXPECT_EQ(navigation->viewControllers().size(), 2u) << "saved and back in the Text folder";
        // Only typedBytes is added. Every other byte, stray or cut-off bytes, a byte order mark,
        // CR LF and NUL included, must come back exactly as read.
        EXPECT_EQ(contentOf(name), c.before + c.typedBytes + c.after);
    }
}

TEST_F(TextEditorTest, aCharacterTheFilesEncodingCannotHoldIsRefusedWithAMessage)
{
    const std::string latin1 = "caf\xE9 cr\xE8me";
    auto file = fileIn(textFolder(), "menu.txt", latin1);
    auto editor = openEditor(file);
    ASSERT_TRUE(editor);
    struct Refused {
        const char* typed;
        const char* named;
    };
    // U+0080 is a control the file cannot hold: its byte there is "€".
    for (const Refused& c : { Refused { "→", "→" }, Refused { "prix → 3 €", "→" }, Refused { "\u0080", "\u0080" } }) {
        SCOPED_TRACE(c.typed);
        typeInBody(*editor, c.typed);
        expectAlert(formatString(localizedString("TextCharacterNotStorableMsg"), c.named));
        // A refused input is dropped whole: in the second case even "prix" is not typed, and
        // isChanged stays false.
        EXPECT_EQ(editor->txtView()->text(), "café crème") << "nothing of it was typed";
        EXPECT_FALSE(editor->isChanged());
    }
    // Characters the file's encoding can hold are accepted and saved as its single bytes.
    typeInBody(*editor, " à 3 € ou 2 £");
    EXPECT_FALSE(AlertView::visibleAlert());
    doneAndSave(*editor);
    EXPECT_EQ(contentOf("menu.txt"), latin1 + " \xE0 3 \x80 ou 2 \xA3");
}

TEST_F(TextEditorTest, anEmojiTypedOnTheKeyboardIsSavedAsItsUtf8BytesOrRefusedByALatin1File)
{
    const std::string palm = "\xF0\x9F\x8C\xB4";
    const std::string grin = "\xF0\x9F\x98\x80";
    auto file = fileIn(textFolder(), "trip.txt", "Beach ");
    auto menu = fileIn(textFolder(), "menu.txt", "caf\xE9");
    auto editor = openEditor(file);
    ASSERT_TRUE(editor);
    HostKeyboard keys(driver());
    driver().tap(*editor->txtView());
    editor->txtView()->setSelectedRange({ int(editor->txtView()->plainText().size()), 0 });
    // Two grins, then one backspace: the backspace removes one whole emoji, so palm and one grin
    // remain.
    keys.type(palm.c_str());
    keys.type(grin.c_str());
    keys.type(grin.c_str());
    keys.backspace();
    EXPECT_EQ(editor->txtView()->text(), "Beach " + palm + grin);
    saveSnapshotForViewing(driver(), "text-editor-emoji");
    tapDoneAndSave();
    EXPECT_EQ(contentOf("trip.txt"), "Beach \xF0\x9F\x8C\xB4\xF0\x9F\x98\x80");

    tapItem(menu);
    editor = top<TextEditorViewController>();
    ASSERT_TRUE(editor);
    // menu.txt was read as Windows-1252, which cannot store an emoji.
    ASSERT_EQ(editor->format().encoding, TextFileCodec::Encoding::Windows1252);
    driver().tap(*editor->txtView());
    keys.type(grin.c_str());
    expectAlert(formatString(localizedString("TextCharacterNotStorableMsg"), grin));
    EXPECT_EQ(editor->txtView()->text(), "café");
    EXPECT_FALSE(editor->isChanged());
}

TEST_F(TextEditorTest, typingAndPastingStopAtTheSizeLimitSoWhatIsSavedOpensAgain)
{
    const uint64_t limit = TextEditorViewController::maximumEditableBytes;
    // A stray byte and an umlaut near the start, so both count as the bytes they are written as.
    const std::string head = "Gr\xC3\xBC\xC3\x9F" "e \xFF ";
    std::string text = head;
    while (text.size() < limit - 3)
        text += std::string(79, 'a') + "\n";
    // The text is 3 bytes short of the limit. "four" (4 bytes) is refused, "é" (2) leaves 1, "€"
    // (3) is refused, "a" reaches the limit exactly, and "b" is refused.
    text.resize(limit - 3);
    auto file = fileIn(textFolder(), "log.txt", text);
    auto editor = openEditor(file);
    ASSERT_TRUE(editor);
    ASSERT_FALSE(editor->isTooLargeToEdit());
    const std::string tooLarge = formatString(localizedString("TextWouldBeTooLargeMsg"),
        std::to_string(limit / (1024 * 1024)) + " MB");

    typeInBody(*editor, "four");
    expectAlert(tooLarge);
    EXPECT_FALSE(editor->isChanged()) << "a paste past the limit is refused whole";
    driver().typeText("é");
    EXPECT_FALSE(AlertView::visibleAlert()) << "two bytes: one below the limit";
    driver().typeText("€");
    expectAlert(tooLarge);
    driver().typeText("a");
    EXPECT_FALSE(AlertView::visibleAlert()) << "exactly the limit";
    driver().typeText("b");
    expectAlert(tooLarge);

    // Replacing counts what goes: the stray byte (one byte) for a letter fits, "ü" (two
    // bytes) for "€" (three) does not.
    auto body = editor->txtView();
    // strayByteCharacter(0xFF) is the character the body shows for the stray byte; its index is a
    // UTF-16 position.
    const int strayByte = int(body->plainText().indexOf(TextFileCodec::strayByteCharacter(0xFF)));
    body->setSelectedRange({ strayByte, 1 });
    driver().typeText("y");
    EXPECT_FALSE(AlertView::visibleAlert());
    // Index 2 is "ü": G is 0 and r is 1.
    body->setSelectedRange({ 2, 1 });
    driver().typeText("€");
    expectAlert(tooLarge);

    doneAndSave(*editor);
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "saved and back in the Text folder";
    const std::string saved = contentOf("log.txt");
    EXPECT_EQ(saved.size(), limit);
    std::string expected = text + "éa";
    // head is G, r, ü (2 bytes), ß (2 bytes), e, a space, the stray byte and a space, 10 bytes in
    // all, so index 8 is the stray byte now written as "y".
    expected[head.size() - 2] = 'y';
    EXPECT_TRUE(saved == expected) << "the text as typed, the limit's worth";

    editor = openEditor(file);
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->isTooLargeToEdit()) << "what the editor saved it opens again";
    EXPECT_FALSE(AlertView::visibleAlert());
    EXPECT_TRUE(editor->txtView()->isEditable());
    navigation->popToRootViewControllerAnimated(false);
    driver().advance(1.0);

    // In UTF-16 every letter takes two bytes: two short of the limit, one more letter fits.
    std::string utf16 = "\xFF\xFE";
    // A byte order mark, then "a" in UTF-16 little-endian, 2 bytes each, up to limit - 2 bytes.
    // "ab" needs 4 and is refused; "b" needs 2 and reaches the limit exactly.
    while (utf16.size() < limit - 2)
        utf16 += std::string("a\0", 2);
    auto wide = fileIn(textFolder(), "wide.txt", utf16);
    editor = openEditor(wide);
    ASSERT_TRUE(editor);
    typeInBody(*editor, "ab");
    expectAlert(tooLarge);
    driver().typeText("b");
    EXPECT_FALSE(AlertView::visibleAlert());
    doneAndSave(*editor);
    EXPECT_EQ(FileSystem::fileSize(wide->path()), limit);
}

TEST_F(TextEditorTest, aFileThatCannotBeReadIsNeverWrittenOver)
{
    auto file = fileIn(textFolder(), "diary.txt", "kept as it is");
    showRoot();
    tapItem(textFolder());
    auto editor = std::make_shared<TextEditorViewController>(file);
    // The read made when the pushed editor loads fails with EIO.
    FileSystem::failNext(FileSystem::Operation::Read, EIO);
    navigation->pushViewController(editor, true);
    driver().advance(1.0);
    FileSystem::failNext(FileSystem::Operation::Read, 0, 0);

    EXPECT_TRUE(editor->isUnreadable());
    expectAlert(localizedString("TextCouldNotBeReadMsg"));
    EXPECT_FALSE(editor->txtView()->isEditable());
    EXPECT_FALSE(editor->txtTitle()->isEnabled());
    // Taps and typing on an unreadable file change nothing, so Back leaves its bytes untouched.
    driver().tap(*editor->txtView());
    driver().typeText("over");
    EXPECT_FALSE(editor->navigationItem()->rightBarButtonItem()) << "no Done, no Save";
    EXPECT_FALSE(editor->isChanged());
    auto back = navigation->navigationBar()->backButton();
    ASSERT_TRUE(back);
    driver().tap(*back);
    driver().advance(1.0);
    EXPECT_EQ(contentOf("diary.txt"), "kept as it is");
}

// Return, then a paste of every kind of line break, as the lines they are meant to be with
// `lineBreak` between them.
std::u16string returnAndPasteWritten(std::u16string_view lineBreak)
{
    std::u16string text;
    // With "\n" the result is "\nred\ngreen\nblue\nend": the Return's break first, then the pasted
    // lines.
    for (const char16_t* line : { u"", u"red", u"green", u"blue" })
        text += std::u16string(line) + std::u16string(lineBreak);
    return text + u"end";
}
// The paste mixes LF, CR LF and a lone CR; each must come out as the file's own line end.
constexpr const char* pastedLines = "red\ngreen\r\nblue\rend";

TEST_F(TextEditorTest, aLineBreakTypedOrPastedIsWrittenAsTheFilesOwnLineEnd)
{
    struct Case {
        const char* name;
        std::string before; // the file up to the cursor: after its marker "|", or its end
        std::string after;
        std::string typedBytes;
    };
    // The text is all ASCII, so these UTF-8 bytes also serve the Windows-1252 case.
    const std::string crLf = QString::fromStdU16String(returnAndPasteWritten(u"\r\n")).toStdString();
    const std::string lf = QString::fromStdU16String(returnAndPasteWritten(u"\n")).toStdString();
    // The line end most used in the file wins: three CR LF against one LF gives CR LF, and one CR
    // LF against three LF gives LF. A file with no CR LF or LF, such as the old Mac text or the
    // empty file, gets LF.
    for (const Case& c : {
             Case { "UTF-8 with CR LF", "Gr\xC3\xBC\xC3\x9F" "e\r\nmilk|", "\r\neggs\r\n", crLf },
             Case { "UTF-8 with LF", "Gr\xC3\xBC\xC3\x9F" "e\nmilk|", "\neggs\n", lf },
             Case { "UTF-16 little-endian with CR LF", "\xFF\xFE" + utf16le(u"Grüße\r\nmilk|"), utf16le(u"\r\neggs\r\n"),
                 utf16le(returnAndPasteWritten(u"\r\n")) },
             Case { "UTF-16 big-endian with CR LF", "\xFE\xFF" + utf16be(u"Grüße\r\nmilk|"), utf16be(u"\r\neggs\r\n"),
                 utf16be(returnAndPasteWritten(u"\r\n")) },
             Case { "Windows-1252 with CR LF", "caf\xE9 cr\xE8me\r\n\x93milk\x94|", "\r\neggs\r\n", crLf },
             Case { "mostly CR LF with one line ended by LF", "one\r\ntwo\nthree|", "\r\nfour\r\n", crLf },
             Case { "mostly LF with one line ended by CR LF", "one\r\ntwo\nthree|", "\nfour\n", lf },
             Case { "old Mac text, whose lone CRs are no line ends here", "one\rtwo|", "\rthree\r", lf },
             Case { "an empty new file", "", "", lf },
         }) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".txt";
        auto file = fileIn(textFolder(), name, c.before + c.after);
        auto editor = openEditor(file);
        ASSERT_TRUE(editor);
        HostKeyboard keys(driver());
        driver().tap(*editor->txtView());
        const qsizetype marker = editor->txtView()->plainText().indexOf(u'|');
        // With no marker, as in the empty file, the cursor goes to the end.
        editor->txtView()->setSelectedRange({ int(marker >= 0 ? marker + 1 : editor->txtView()->plainText().size()), 0 });
        keys.pressReturn();
        keys.paste(pastedLines);
        saveSnapshotForViewing(driver(), "text-editor-line-ends-" + std::string(c.name));
        EXPECT_FALSE(AlertView::visibleAlert());
        tapDoneAndSave();
        EXPECT_EQ(contentOf(name), c.before + c.typedBytes + c.after);
    }
}

TEST_F(TextEditorTest, backspaceTakesACrLfWholeAndReturnPutsItBack)
{
    const std::string text = "first\r\nsecond\r\nthird\r\n";
    auto file = fileIn(textFolder(), "lines.txt", text);
    auto editor = openEditor(file);
    ASSERT_TRUE(editor);
    HostKeyboard keys(driver());
    auto body = editor->txtView();
    // The start of the second line, where a tap at its left edge puts the cursor.
    const double lineHeight = body->document().caretRect(0).height();
    // A tap just left of the text, one and a half line heights down, lands at the start of the
    // second line: index 7, after "first" and its CR LF.
    driver().tapAt(TestDriver::screenPoint(*body, QPointF(TextView::textInset - 2, TextView::textInset + 1.5 * lineHeight)));
    ASSERT_EQ(body->selectedRange(), (TextRange { 7, 0 }));
    // Backspace must take the CR LF whole, not just its LF.
    keys.backspace();
    EXPECT_EQ(body->text(), "firstsecond\r\nthird\r\n") << "no half of the line break stays";
    // The file uses CR LF, so Return puts back both bytes and the text matches the file again.
    keys.pressReturn();
    EXPECT_EQ(body->text(), text);
    saveSnapshotForViewing(driver(), "text-editor-crlf-backspace-and-return");
    tapDoneAndSave();
    EXPECT_EQ(contentOf("lines.txt"), text);
}

} // namespace
