#include "Classes/TextEditor/NotesViewController.h"

#include "Classes/Common/FileManager.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "tests/Classes/SnapshotForViewing.h"
#include "tests/platform/ui/UiTestFixture.h"

#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <cerrno>

namespace {

class NotesViewControllerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Paths::setSharedCachesDirectory(folder() + "/caches");
        TouchSequenceHelper::remove();
        FileManager::remove();
    }

    void TearDown() override
    {
        ButtonPanel::dismissAllWithoutReports();
        notes.reset();
        navigation.reset();
        TouchSequenceHelper::remove();
        UiTest::TearDown();
    }

    void showNotes()
    {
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
        if (!notes->txtView()->isFirstResponder())
            driver().tap(*notes->txtView());
        driver().typeText(typed);
        driver().advance(0.5);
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
    struct Row {
        const char* name;
        std::optional<std::string> stored;
        std::string shown;
    };
    const std::string defaultText = localizedString("MyNotesDefaultMsg");
    for (const Row& row : {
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
        navigation->view()->removeFromSuperview();
    }
}

TEST_F(NotesViewControllerTest, editingShortensTheEditorAndDoneSaves)
{
    showNotes();
    saveSnapshotForViewing(driver(), "decoy-notes");
    const double fullHeight = notes->txtView()->frame().height();
    notes->txtView()->setText("");
    type("Call the dentist");
    auto done = notes->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->systemItem(), BarButtonSystemItem::Done);
    EXPECT_DOUBLE_EQ(notes->txtView()->frame().height(), fullHeight - NotesViewController::keyboardHeight);
    EXPECT_FALSE(FileSystem::exists(notesPath())) << "typing alone writes nothing";
    saveSnapshotForViewing(driver(), "decoy-notes-editing");

    done->press();
    driver().advance(0.5);
    EXPECT_EQ(FileSystem::readTextFile(notesPath()), "Call the dentist");
    EXPECT_FALSE(notes->navigationItem()->rightBarButtonItem());
    EXPECT_FALSE(notes->txtView()->isFirstResponder());
    EXPECT_DOUBLE_EQ(notes->txtView()->frame().height(), fullHeight);
}

TEST_F(NotesViewControllerTest, withoutAResetCodeNoAlertEverShows)
{
    showNotes();
    type("reset abc ABC");
    EXPECT_FALSE(AlertView::visibleAlert());
}

TEST_F(NotesViewControllerTest, cancelRemovesTheFirstOccurrenceOfTheResetCode)
{
    TouchSequenceHelper::setResetPassword("Key");
    showNotes();
    notes->txtView()->setText("");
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
    TouchSequenceHelper::saveTouchSequences();
    TouchSequenceHelper::setIsProtected(true);
    TouchSequenceHelper::setIsEncrypted(true);
    TouchSequenceHelper::setTimeSpanForEntering(9);
    TouchSequenceHelper::setIsFirstStartSettings(false);
    TouchSequenceHelper::setResetPassword("open sesame");
    ASSERT_TRUE(FileSystem::writeAtomically(notesPath(), std::string("old notes ")));
    showNotes();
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

TEST_F(NotesViewControllerTest, aResetTheDiskRefusesIsSaidAndChangesNothing)
{
    TouchSequenceHelper::setIsProtected(true);
    TouchSequenceHelper::setResetPassword("open sesame");
    ASSERT_TRUE(FileSystem::writeAtomically(notesPath(), std::string("old notes ")));
    showNotes();
    type("open sesame");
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
