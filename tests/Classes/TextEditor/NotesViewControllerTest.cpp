/*
 * Drives the notes screen through the UI test fixture and checks what it shows, the alerts it
 * raises and the bytes of the notes file. Each test builds a NotesViewController inside a
 * NavigationController on the fixture's window, then types and taps through the test driver. SetUp
 * gives the caches a folder of their own and calls remove() on TouchSequenceHelper and
 * FileManager, so the notes file and the reset code start over in each test. TearDown closes
 * panels and releases both controllers before the base fixture's own TearDown. notesFileIdentity
 * tells a rewritten file from an untouched one by its inode.
 */
#include "Classes/TextEditor/NotesViewController.h"

#include "Classes/Common/FileManager.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "tests/Classes/SnapshotForViewing.h"
#include "tests/platform/ui/HostKeyboard.h"
#include "tests/platform/ui/UiTestFixture.h"

#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

class NotesViewControllerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The removals after this line make the helpers start over from this folder rather than
        // from any earlier test's files.
        Paths::setSharedCachesDirectory(folder() + "/caches");
        TouchSequenceHelper::remove();
        FileManager::remove();
    }

    void TearDown() override
    {
        // Panels are closed and the controllers released while the base fixture still holds the
        // window they hang on.
        ButtonPanel::dismissAllWithoutReports();
        notes.reset();
        navigation.reset();
        TouchSequenceHelper::remove();
        UiTest::TearDown();
    }

    void showNotes()
    {
        // A new controller on each call, so a loop can change the file and show the notes again;
        // runPending lets the view load and fill its text before the test reads it.
        notes = std::make_shared<NotesViewController>();
        navigation = std::make_shared<NavigationController>(notes);
        window->addSubview(navigation->view());
        driver().runPending();
    }

    std::string notesPath() const { return FileManager::getMyNotesPath(); }
    std::string text() const { return notes->txtView()->text(); }

    // Puts the cursor in the notes and types, as the keyboard does.
    void type(const std::string& typed)
    {
        // Tapping only when the view has no focus keeps the cursor where earlier typing left it,
        // instead of where a tap would land.
        if (!notes->txtView()->isFirstResponder())
            driver().tap(*notes->txtView());
        driver().typeText(typed);
        // Half a second lets the change settle, including any alert it raises, before the caller
        // checks.
        driver().advance(0.5);
    }

    // Taps the Done button in the navigation bar.
    void tapDone()
    {
        // The item is checked first; the tap itself goes to the bar's right view, as a person's
        // finger would, not to press().
        auto done = notes->navigationItem()->rightBarButtonItem();
        ASSERT_TRUE(done);
        ASSERT_EQ(done->systemItem(), BarButtonSystemItem::Done);
        driver().tap(*navigation->navigationBar()->rightView());
        driver().advance(0.5);
    }

    // Which file is at the notes' path: a write replaces it with a new one.
    ino_t notesFileIdentity() const
    {
        // Zero when stat fails, for example when there is no file. writeAtomically puts a new file
        // in place, so an unchanged st_ino means no write took place.
        struct stat status {};
        return ::stat(notesPath().c_str(), &status) == 0 ? status.st_ino : 0;
    }

    void pressAlertButton(int index)
    {
        auto alert = AlertView::visibleAlert();
        ASSERT_TRUE(alert);
        driver().tap(*alert->buttonViewAtIndex(index));
        driver().advance(1.0);
    }

    std::shared_ptr<NotesViewController> notes;
    std::shared_ptr<NavigationController> navigation;
};

TEST_F(NotesViewControllerTest, showsTheNotesFileOrTheDefaultText)
{
    // stored is nullopt for a missing file; readTextFile gives nullopt for a missing file too, so
    // the last check below compares like with like.
    struct Row {
        const char* name;
        std::optional<std::string> stored;
        std::string shown;
    };
    const std::string defaultText = localizedString("MyNotesDefaultMsg");
    for (const Row& row : {
             // An empty file shows as empty text, while a missing or non-UTF-8 file shows the
             // default text.
             Row { "no notes file", std::nullopt, defaultText },
             Row { "notes in UTF-8", std::string("Milk\nBread – 2 × ß"), "Milk\nBread – 2 × ß" },
             Row { "not UTF-8", std::string("caf\xe9 \xff"), defaultText },
             Row { "an emptied notepad", std::string(), "" },
         }) {
        FileSystem::removeItem(notesPath());
        if (row.stored) {
            ASSERT_TRUE(FileSystem::writeAtomically(notesPath(), *row.stored));
        }
        showNotes();
        EXPECT_EQ(text(), row.shown) << row.name;
        EXPECT_EQ(notes->title(), localizedString("TextEditor")) << row.name;
        EXPECT_EQ(FileSystem::readTextFile(notesPath()), row.stored) << row.name << ": showing writes nothing";
        // Taken off the window so that the next row's screen is the only one on it.
        navigation->view()->removeFromSuperview();
    }
}

TEST_F(NotesViewControllerTest, editingShortensTheEditorAndDoneSaves)
{
    showNotes();
    saveSnapshotForViewing(driver(), "decoy-notes");
    const double fullHeight = notes->txtView()->frame().height();
    // Cleared directly rather than by typing, so only the typing below counts as the user's edit;
    // the file must still be absent afterwards.
    notes->txtView()->setText("");
    type("Call the dentist");
    auto done = notes->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->systemItem(), BarButtonSystemItem::Done);
    // While editing, the view is exactly keyboardHeight shorter; after Done it is back to
    // fullHeight.
    EXPECT_DOUBLE_EQ(notes->txtView()->frame().height(), fullHeight - NotesViewController::keyboardHeight);
    EXPECT_FALSE(FileSystem::exists(notesPath())) << "typing alone writes nothing";
    saveSnapshotForViewing(driver(), "decoy-notes-editing");

    // Pressed on the item itself this time, while the other tests tap the bar through tapDone.
    done->press();
    driver().advance(0.5);
    EXPECT_EQ(FileSystem::readTextFile(notesPath()), "Call the dentist");
    EXPECT_FALSE(notes->navigationItem()->rightBarButtonItem());
    EXPECT_FALSE(notes->txtView()->isFirstResponder());
    EXPECT_DOUBLE_EQ(notes->txtView()->frame().height(), fullHeight);
}

TEST_F(NotesViewControllerTest, doneWritesOnlyWhenTheTextDiffersFromWhatWasShownOrLastWritten)
{
    struct Row {
        const char* name;
        std::string stored;
    };
    for (const Row& row : {
             // Bytes that are not UTF-8, so the screen shows the default text instead; Done must
             // then leave them alone until the text really changes.
             Row { "notes that are not UTF-8, shown as the default text", "Pin 4711 \xff\xfe caf\xe9 cr\xe8me br\xfbl\xe9" "e, 3 \xa3 each" },
             Row { "notes in UTF-8", "Milk\nBread" },
         }) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(FileSystem::writeAtomically(notesPath(), row.stored));
        const ino_t stored = notesFileIdentity();
        showNotes();
        // The text on screen, not the stored bytes, is the base for the writes below: for the
        // first row that is the default text.
        const std::string shown = text();

        // In and out of the text, and a change undone: the file stays as it is.
        driver().tap(*notes->txtView());
        tapDone();
        type("x");
        driver().pressDelete();
        tapDone();
        EXPECT_EQ(FileSystem::readTextFile(notesPath()), row.stored);
        EXPECT_EQ(notesFileIdentity(), stored) << "nothing was written";

        type("!");
        tapDone();
        EXPECT_EQ(FileSystem::readTextFile(notesPath()), shown + "!");
        const ino_t written = notesFileIdentity();
        driver().tap(*notes->txtView());
        tapDone();
        // The tap followed by Done finds the text equal to what was last written, so the file
        // keeps the same inode.
        EXPECT_EQ(notesFileIdentity(), written) << "what was written is not written again";

        // A write the disk refused is tried again at the next Done.
        type("?");
        // The next write fails with ENOSPC. The text keeps its "?", and the second Done writes
        // shown + "!?" even though nothing more was typed.
        FileSystem::failNext(FileSystem::Operation::Write, ENOSPC);
        tapDone();
        EXPECT_EQ(FileSystem::readTextFile(notesPath()), shown + "!");
        driver().tap(*notes->txtView());
        tapDone();
        EXPECT_EQ(FileSystem::readTextFile(notesPath()), shown + "!?");
        navigation->view()->removeFromSuperview();
    }
}

TEST_F(NotesViewControllerTest, anEmojiTypedOnTheKeyboardIsSavedAsUtf8)
{
    ASSERT_TRUE(FileSystem::writeAtomically(notesPath(), std::string("Trip ")));
    showNotes();
    driver().tap(*notes->txtView());
    // The keys go through HostKeyboard rather than typeText. The backspace must take the whole
    // second emoji, not half of its UTF-16 pair, so the file ends with the first emoji only.
    HostKeyboard keys(driver());
    keys.type("\xF0\x9F\x8C\xB4");
    keys.type("\xF0\x9F\x98\x80");
    keys.backspace();
    tapDone();
    EXPECT_EQ(FileSystem::readTextFile(notesPath()), "Trip \xF0\x9F\x8C\xB4");
}

TEST_F(NotesViewControllerTest, withoutAResetCodeNoAlertEverShows)
{
    showNotes();
    // SetUp removed the helper's state and no reset code is set here, so no text at all can match
    // one.
    type("reset abc ABC");
    EXPECT_FALSE(AlertView::visibleAlert());
}

TEST_F(NotesViewControllerTest, cancelRemovesTheFirstOccurrenceOfTheResetCode)
{
    TouchSequenceHelper::setResetPassword("Key");
    showNotes();
    notes->txtView()->setText("");
    // "KEY" inside "monKEYs" matches the code "Key". Cancel cuts only that occurrence, leaving
    // "mons and keys". The next change, "!", finds "key" in "keys", and Cancel leaves "mons and
    // s!".
    type("monKEYs and keys");
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert) << "the code matches in any case, inside a longer word";
    EXPECT_EQ(alert->title(), localizedString("Warning"));
    EXPECT_EQ(alert->message(), localizedString("ResetCodeMessage"));
    pressAlertButton(NotesViewController::CancelButtonIndex);
    EXPECT_EQ(text(), "mons and keys");
    EXPECT_FALSE(AlertView::visibleAlert()) << "the screen's own change raises no alert";
    EXPECT_FALSE(FileSystem::exists(notesPath()));

    // The second occurrence is still there: the next change asks again.
    type("!");
    ASSERT_TRUE(AlertView::visibleAlert());
    pressAlertButton(NotesViewController::CancelButtonIndex);
    EXPECT_EQ(text(), "mons and s!");
    EXPECT_EQ(TouchSequenceHelper::getResetPassword(), "Key");
}

// Lower-casing "İ" gives two characters; the occurrence removed must still be the code.
TEST_F(NotesViewControllerTest, cancelCutsTheCodeEvenAfterCharactersThatChangeLengthInLowerCase)
{
    TouchSequenceHelper::setResetPassword("abc");
    showNotes();
    // After Cancel the text is again "İİİ x": the three characters removed are exactly the typed
    // "ABC", even with the length-changing "İ" ahead of them.
    notes->txtView()->setText("İİİ x");
    type("ABC");
    ASSERT_TRUE(AlertView::visibleAlert());
    pressAlertButton(NotesViewController::CancelButtonIndex);
    EXPECT_EQ(text(), "İİİ x");
}

TEST_F(NotesViewControllerTest, resetClearsTheProtectionAndSavesTheDefaultText)
{
    TouchSequenceHelper::getDefaultTouchSequence()->setPassword("ABCD");
    TouchSequenceHelper::getDefaultTouchSequence()->assotiatedEntitiesPath().push_back("/vault/Private");
    // Saved so that the password and the associated path are in the archive that remove() and the
    // reads below go back to.
    TouchSequenceHelper::saveTouchSequences();
    TouchSequenceHelper::setIsProtected(true);
    TouchSequenceHelper::setIsEncrypted(true);
    TouchSequenceHelper::setTimeSpanForEntering(9);
    TouchSequenceHelper::setIsFirstStartSettings(false);
    TouchSequenceHelper::setResetPassword("open sesame");
    ASSERT_TRUE(FileSystem::writeAtomically(notesPath(), std::string("old notes ")));
    showNotes();
    // Upper case still matches the code "open sesame".
    type("OPEN SESAME");
    pressAlertButton(NotesViewController::ResetButtonIndex);

    EXPECT_EQ(text(), localizedString("MyNotesDefaultMsg"));
    EXPECT_EQ(FileSystem::readTextFile(notesPath()), localizedString("MyNotesDefaultMsg"));
    auto success = AlertView::visibleAlert();
    ASSERT_TRUE(success);
    EXPECT_EQ(success->title(), localizedString("ResetSuccessful"));
    EXPECT_EQ(success->message(), localizedString("ReenterMsg"));

    // What the archive holds after the reset, read back as the next launch will.
    TouchSequenceHelper::remove();
    EXPECT_FALSE(TouchSequenceHelper::isProtected());
    EXPECT_FALSE(TouchSequenceHelper::getResetPassword());
    EXPECT_FALSE(TouchSequenceHelper::getDefaultTouchSequence()->password());
    EXPECT_EQ(TouchSequenceHelper::getTimeSpanForEntering(), TouchSequenceHelper::DefaultTimeSpan);
    EXPECT_TRUE(TouchSequenceHelper::isEncrypted());
    EXPECT_FALSE(TouchSequenceHelper::isFirstStartSettings());
    EXPECT_EQ(TouchSequenceHelper::getDefaultTouchSequence()->assotiatedEntitiesPath(), std::vector<std::string> { "/vault/Private" });
}

// The default text shown for notes that are not UTF-8 is written by a reset all the same.
TEST_F(NotesViewControllerTest, aResetWritesTheDefaultTextOverNotesThatWereNotUtf8)
{
    TouchSequenceHelper::setResetPassword("open sesame");
    // Bytes that are not UTF-8, shown on screen as the default text.
    ASSERT_TRUE(FileSystem::writeAtomically(notesPath(), std::string("caf\xe9 ")));
    showNotes();
    type("open sesame");
    pressAlertButton(NotesViewController::ResetButtonIndex);
    EXPECT_EQ(FileSystem::readTextFile(notesPath()), localizedString("MyNotesDefaultMsg"));
}

TEST_F(NotesViewControllerTest, aResetTheDiskRefusesIsSaidAndChangesNothing)
{
    TouchSequenceHelper::setIsProtected(true);
    TouchSequenceHelper::setResetPassword("open sesame");
    ASSERT_TRUE(FileSystem::writeAtomically(notesPath(), std::string("old notes ")));
    showNotes();
    type("open sesame");
    // The reset's write fails. The test expects a SettingsNotSaved alert, the typed text left on
    // screen, the file unchanged and, after reloading, the protection and the reset code both
    // kept.
    FileSystem::failNext(FileSystem::Operation::Write, ENOSPC);
    pressAlertButton(NotesViewController::ResetButtonIndex);

    auto refused = AlertView::visibleAlert();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message(), localizedString("SettingsNotSavedMsg"));
    EXPECT_EQ(text(), "old notes open sesame");
    EXPECT_EQ(FileSystem::readTextFile(notesPath()), "old notes ");

    TouchSequenceHelper::remove();
    EXPECT_TRUE(TouchSequenceHelper::isProtected());
    EXPECT_EQ(TouchSequenceHelper::getResetPassword(), "open sesame");
}

}
