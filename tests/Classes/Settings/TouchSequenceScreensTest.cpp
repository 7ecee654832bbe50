/*
 * Exercises the tap-sequence screens: the list in Choose and Manage styles, the editor of each
 * sequence's folders, and the code recorder. Each test seeds sequences through
 * `TouchSequenceHelper`, pushes a screen on the fixture's navigation, and acts through the test
 * driver. Storage results are checked with `rereadSettings()`. `FileSystem::failNext` makes one
 * write fail, to show that a refused save raises the not-saved alert and leaves memory matching
 * storage. The fixture's helpers add sequences, push screens, tap, swipe-delete and drag rows,
 * search views, and list names and folder paths.
 */
#include "tests/Classes/Settings/SettingsTestFixture.h"

#include "Classes/TouchSequence/EnterTouchSequenceHelper.h"
#include "Classes/TouchSequence/EnterTouchSequenceView.h"
#include "Classes/TouchSequence/SetTouchSequenceViewController.h"
#include "Classes/TouchSequence/TouchSequenceCell.h"
#include "Classes/TouchSequence/TouchSequenceEditorViewController.h"
#include "Classes/TouchSequence/TouchSequenceListViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "tests/Classes/SnapshotForViewing.h"

#include <cerrno>

namespace {

using Paths_ = std::vector<std::string>;

// Keeps every selection the Choose list reports, in order, so a test can count the callbacks and
// compare their contents.
class RecordingListDelegate : public TouchSequenceListViewControllerDelegate {
public:
    void touchSequencesWasSelected(const std::vector<std::shared_ptr<TouchSequence>>& touchSequences) override
    {
        reported.push_back(touchSequences);
    }
    std::vector<std::vector<std::shared_ptr<TouchSequence>>> reported;
};

// Adds vault-oriented helpers to the settings fixture for the tap-sequence tests.
class TouchSequenceScreensTest : public SettingsTest {
protected:
    // A folder of the vault by its name below the root.
    static std::string folder(const std::string& name) { return FileManager::rootDirectoryPath() + "/" + name; }

    // Uses `EXPECT` rather than `ASSERT` so the sequence is still returned when adding fails; the
    // failure is only recorded.
    std::shared_ptr<TouchSequence> addSequence(const std::string& name, Paths_ paths)
    {
        auto sequence = std::make_shared<TouchSequence>();
        sequence->setName(name);
        sequence->assotiatedEntitiesPath() = std::move(paths);
        EXPECT_TRUE(TouchSequenceHelper::addTouchSequence(sequence));
        return sequence;
    }

    template<typename Screen>
    std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen)
    {
        // The root screen is shown first so the pushed screen lands on a known stack, and the push
        // is not animated.
        showRoot();
        navigation->pushViewController(screen, false);
        driver().advance(1.0);
        EXPECT_EQ(navigation->topViewController(), screen);
        return screen;
    }

    // A row of a table, brought into view.
    std::shared_ptr<TableViewCell> row(TableView& table, int row, int section = 0)
    {
        return cellOf(table, section, row);
    }

    // Taps a row and waits a second so any screen it opens has finished arriving.
    void tapRow(TableView& table, int at, int section = 0)
    {
        auto cell = row(table, at, section);
        ASSERT_TRUE(cell) << "row " << at << " of section " << section;
        driver().tap(*cell);
        driver().advance(1.0);
    }

    // Deleting takes two taps, the row's editing control and then its confirmation button. A row
    // with no editing control fails the assertion.
    void swipeDelete(TableView& table, int at, int section = 0)
    {
        auto cell = row(table, at, section);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(cell->editingControl()) << "row " << at << " offers deletion";
        driver().tap(*cell->editingControl());
        driver().advance(0.5);
        ASSERT_TRUE(cell->deleteConfirmationButton());
        driver().tap(*cell->deleteConfirmationButton());
        driver().advance(1.0);
    }

    // Drags a row by its handle until its centre lies on `target` (table coordinates).
    void dragRow(TableView& table, const IndexPath& from, const QPointF& target)
    {
        auto cell = table.cellForRowAtIndexPath(from);
        ASSERT_TRUE(cell && cell->reorderControl()) << "the row has a handle";
        const QPointF start = TestDriver::screenPoint(*cell->reorderControl());
        const QPointF grabOffset = start - TestDriver::screenPoint(*cell);
        const QPointF end = TestDriver::screenPoint(table, target) + grabOffset;
        driver().touchDown(start);
        for (int step = 1; step <= 8; ++step) {
            driver().touchMove(start + (end - start) * (step / 8.0));
            driver().advance(0.05);
        }
        driver().touchUp(end);
        driver().advance(1.0);
    }

    // Searches depth-first and visits a view before its subviews. Returns the first view of type
    // `Kind` that `matches` accepts, or null.
    template<typename Kind>
    static std::shared_ptr<Kind> findView(View& in, const std::function<bool(Kind&)>& matches)
    {
        for (auto& subview : in.subviews()) {
            if (auto kind = std::dynamic_pointer_cast<Kind>(subview); kind && matches(*kind))
                return kind;
            if (auto found = findView<Kind>(*subview, matches))
                return found;
        }
        return nullptr;
    }

    // Returns the stored sequences' names in stored order.
    static std::vector<std::string> names()
    {
        std::vector<std::string> result;
        for (auto& sequence : TouchSequenceHelper::getTouchSequences())
            result.push_back(sequence->name());
        return result;
    }

    // When no sequence has the name, it returns a one-entry vector naming the missing sequence, so
    // a comparison fails with a readable value.
    static Paths_ pathsOf(const std::string& name)
    {
        for (auto& sequence : TouchSequenceHelper::getTouchSequences())
            if (sequence->name() == name)
                return sequence->assotiatedEntitiesPath();
        return { "<no sequence " + name + ">" };
    }
};

// In Choose style, Done with nothing ticked raises a validation alert and reports nothing. Ticking
// Work (row 1) and ticking then unticking the default (row 0) reports only Work, once.
TEST_F(TouchSequenceScreensTest, choosingTicksRowsAndDoneHandsOverAtLeastOne)
{
    auto work = addSequence("Work", {});
    auto list = push(std::make_shared<TouchSequenceListViewController>(TouchSequenceListStyle::Choose));
    auto listener = std::make_shared<RecordingListDelegate>();
    list->setDelegate(listener);
    EXPECT_EQ(list->title(), localizedString("TouchSequences"));
    // The 2 rows are the default sequence plus Work.
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 2);

    tapBarButton(true);
    EXPECT_EQ(alertMessage(), localizedString("SelectAtLeastOneTSMsg"));
    EXPECT_EQ(AlertView::visibleAlert()->title(), localizedString("Validation"));
    ASSERT_TRUE(driver().pressAlertButton(0));
    EXPECT_TRUE(listener->reported.empty());

    tapRow(*list->tableView(), 1);
    tapRow(*list->tableView(), 0);
    tapRow(*list->tableView(), 0);
    EXPECT_EQ(row(*list->tableView(), 1)->accessoryType(), TableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(row(*list->tableView(), 0)->accessoryType(), TableViewCellAccessoryType::None) << "a second tap unticks";
    tapBarButton(true);
    ASSERT_EQ(listener->reported.size(), 1u);
    EXPECT_EQ(listener->reported.front(), std::vector<std::shared_ptr<TouchSequence>> { work });
}

// In Manage style, Edit adds a "CreateNew" row. Tapping it records a code first, and Done then
// stores a new sequence with the next generated name and code "CAB".
TEST_F(TouchSequenceScreensTest, createNewNamesASequenceAndStoresItWithTheRecordedCode)
{
    auto list = push(std::make_shared<TouchSequenceListViewController>(TouchSequenceListStyle::Manage));
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 1);
    tapBarButton(true); // Edit
    ASSERT_TRUE(list->isEditing());
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 2);
    auto createNew = row(*list->tableView(), 1);
    EXPECT_EQ(createNew->textLabel()->text(), localizedString("CreateNew"));
    saveSnapshotForViewing(driver(), "touch-sequence-list-editing");

    driver().tap(*createNew);
    driver().advance(1.0);
    auto recorder = top<SetTouchSequenceViewController>();
    ASSERT_TRUE(recorder) << "the new sequence's code is recorded first";
    // "CAB" taps zones 2, 0 and 1.
    for (char letter : std::string("CAB"))
        driver().tap(*recorder->helper()->touchView()->zones().at(size_t(letter - 'A')));
    tapBarButton(true);
    EXPECT_EQ(top<TouchSequenceListViewController>(), list);
    // The 3 rows are the default, the new sequence and the CreateNew row.
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 3);
    rereadSettings();
    auto& stored = TouchSequenceHelper::getTouchSequences();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored.back()->name(), "Touch Sequence 0");
    EXPECT_EQ(stored.back()->password(), "CAB");
    EXPECT_FALSE(stored.back()->isDefault());
}

// Editing a name shrinks the table for the keyboard and restores it afterwards. Return saves the
// name at once, an empty name is ignored, and a failed write reverts both the stored name and the
// cell.
TEST_F(TouchSequenceScreensTest, aTypedNameIsSavedAtOnceWhileTheTableGivesWayToTheKeyboard)
{
    addSequence("Work", {});
    auto list = push(std::make_shared<TouchSequenceListViewController>(TouchSequenceListStyle::Manage));
    auto table = list->tableView();
    const double fullHeight = table->frame().height();
    tapBarButton(true); // Edit

    // Taps the name field of row 1, selects its text and replaces it, or deletes it when `text` is
    // empty, then presses Return. The table height is checked both while editing and after.
    auto typeName = [&](const std::string& text) {
        auto cell = std::dynamic_pointer_cast<TouchSequenceCell>(row(*table, 1));
        ASSERT_TRUE(cell);
        driver().tap(*cell->txtName());
        driver().advance(TouchSequenceListViewController::kNameEditingSlideDuration + 0.1);
        EXPECT_DOUBLE_EQ(table->frame().height(), fullHeight - TouchSequenceListViewController::kNameEditingShrinkPortrait);
        // What was there is selected, so the typing replaces it.
        auto& field = *cell->txtName();
        // The range is counted in `QString` units so that it spans the whole text.
        field.setSelectedRange(TextRange { 0, int(QString::fromStdString(field.text()).size()) });
        if (text.empty())
            driver().pressDelete();
        else
            driver().typeText(text);
        driver().pressReturn();
        driver().advance(TouchSequenceListViewController::kNameEditingSlideDuration + 0.1);
        EXPECT_DOUBLE_EQ(table->frame().height(), fullHeight) << "the table grows back";
    };

    typeName("Family");
    EXPECT_EQ(names(), (std::vector<std::string> { localizedString("DefaultTouchSequenceName"), "Family" }));
    typeName("");
    EXPECT_EQ(names().back(), "Family") << "an empty name is not taken";

    FileSystem::failNext(FileSystem::Operation::Write, EIO);
    typeName("Lost");
    EXPECT_EQ(alertMessage(), localizedString("SettingsNotSavedMsg"));
    ASSERT_TRUE(driver().pressAlertButton(0));
    EXPECT_EQ(names().back(), "Family") << "memory keeps what the disk holds";
    EXPECT_EQ(std::dynamic_pointer_cast<TouchSequenceCell>(row(*table, 1))->txtName()->text(), "Family");
    rereadSettings();
    EXPECT_EQ(names().back(), "Family");
    // In landscape the shrink is 162, separate from the portrait amount checked above.
    EXPECT_EQ(TouchSequenceListViewController::nameEditingShrink(InterfaceOrientation::LandscapeLeft), 162);
}

// A sequence can be deleted only when other sequences open each of its folders. "Alone" also holds
// "Secret", which no other sequence opens, so it stays. "Shared" holds only "Pictures", which the
// default also opens, so it can go once the write succeeds.
TEST_F(TouchSequenceScreensTest, aSequenceIsDeletedOnlyWhenOthersOpenEachOfItsFolders)
{
    TouchSequenceHelper::getDefaultTouchSequence()->assotiatedEntitiesPath() = { folder("Pictures") };
    ASSERT_TRUE(TouchSequenceHelper::saveTouchSequences());
    addSequence("Alone", { folder("Pictures"), folder("Secret") });
    addSequence("Shared", { folder("Pictures") });
    auto list = push(std::make_shared<TouchSequenceListViewController>(TouchSequenceListStyle::Manage));
    tapBarButton(true); // Edit
    auto table = list->tableView();
    // Row 0 is the default sequence and offers no delete control.
    EXPECT_FALSE(row(*table, 0)->editingControl()) << "the default sequence is never deleted";

    swipeDelete(*table, 1);
    EXPECT_EQ(alertMessage(), localizedString("CannotDeleteTouchSequence"));
    EXPECT_EQ(AlertView::visibleAlert()->title(), localizedString("Validation"));
    ASSERT_TRUE(driver().pressAlertButton(0));
    EXPECT_EQ(names().size(), 3u);

    FileSystem::failNext(FileSystem::Operation::Write, ENOSPC);
    swipeDelete(*table, 2);
    EXPECT_EQ(alertMessage(), localizedString("SettingsNotSavedMsg"));
    ASSERT_TRUE(driver().pressAlertButton(0));
    EXPECT_EQ(names().size(), 3u) << "a refused write keeps the sequence";
    // The 4 rows are three sequences plus the CreateNew row shown while editing.
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);

    swipeDelete(*table, 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    rereadSettings();
    EXPECT_EQ(names(), (std::vector<std::string> { localizedString("DefaultTouchSequenceName"), "Alone" }));
}

// Tapping a row outside editing opens the grouped editor scrolled to that sequence. Row 2 is the
// second added sequence, whose section 2 starts at the top of the view.
TEST_F(TouchSequenceScreensTest, aTapOutsideEditingOpensTheEditorAtThatSequence)
{
    for (int n = 0; n < 6; ++n)
        addSequence("Many " + std::to_string(n), { folder("A"), folder("B") });
    auto list = push(std::make_shared<TouchSequenceListViewController>(TouchSequenceListStyle::Manage));
    tapRow(*list->tableView(), 2);
    auto editor = top<TouchSequenceEditorViewController>();
    ASSERT_TRUE(editor);
    auto table = editor->tableView();
    EXPECT_EQ(table->style(), TableViewStyle::Grouped);
    // A section top above 0 makes the offset check below show real scrolling.
    EXPECT_GT(table->rectForSection(2).top(), 0);
    EXPECT_NEAR(table->contentOffset().y(), table->rectForSection(2).top(), 0.5);
}

// The editor gives each sequence a section whose rows are its folders, listed relative to the
// vault root. Its header lines show the name and a masked or "None" code, and tapping the code
// line records a new code for that sequence.
TEST_F(TouchSequenceScreensTest, theEditorShowsEachSequencesFoldersUnderItsHeader)
{
    auto defaultSequence = TouchSequenceHelper::getDefaultTouchSequence();
    defaultSequence->setPassword("ABC");
    defaultSequence->assotiatedEntitiesPath() = { folder("Pictures"), folder("Pictures/Trip") };
    ASSERT_TRUE(TouchSequenceHelper::saveTouchSequences());
    addSequence("Work", {});
    auto editor = push(std::make_shared<TouchSequenceEditorViewController>());
    auto table = editor->tableView();
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(row(*table, 1)->textLabel()->text(), "/Pictures/Trip");
    EXPECT_EQ(TouchSequenceEditorViewController::nameLine(*defaultSequence),
        localizedString("Name") + ": " + localizedString("DefaultTouchSequenceName"));
    // The mask does not follow the code's length: "ABC" shows four bullets.
    EXPECT_EQ(TouchSequenceEditorViewController::passwordLine(*defaultSequence), localizedString("Password") + ": ••••")
        << "the code itself is not shown";
    auto work = TouchSequenceHelper::getTouchSequences().back();
    EXPECT_EQ(TouchSequenceEditorViewController::passwordLine(*work), localizedString("Password") + ": " + localizedString("None"));
    saveSnapshotForViewing(driver(), "touch-sequence-editor");

    // The second header's code line records a code for "Work".
    auto codeLine = findView<Button>(*table, [&](Button& button) {
        return button.currentTitle() == TouchSequenceEditorViewController::passwordLine(*work);
    });
    ASSERT_TRUE(codeLine);
    driver().tap(*codeLine);
    driver().advance(1.0);
    auto recorder = top<SetTouchSequenceViewController>();
    ASSERT_TRUE(recorder);
    EXPECT_EQ(recorder->currentTouchSequence(), work);
    // Zone 7 is the letter 'H', the code checked after the reread.
    driver().tap(*recorder->helper()->touchView()->zones().at(7));
    tapBarButton(true);
    EXPECT_EQ(top<TouchSequenceEditorViewController>(), editor);
    rereadSettings();
    EXPECT_EQ(TouchSequenceHelper::getTouchSequences().back()->password(), "H");
}

// On both screens that open the recorder, a write refused on Done raises the alert. The recorder
// is already gone beneath the alert, and no sequence or code is added, in memory or in storage.
TEST_F(TouchSequenceScreensTest, aCodeTheDiskRefusesIsSaidAndTheRecorderLeavesAsOnTheProtectionScreen)
{
    addSequence("Work", { folder("A") });
    struct Row {
        const char* name;
        std::function<std::shared_ptr<ViewController>()> openRecorderFromScreen;
        size_t sequencesAfter;
    };
    // Each row opens the recorder from a different screen and gives the sequence count expected
    // afterwards. The rows run in order on shared state, so after the first row `back()` is still
    // "Work".
    const Row rows[] = {
        { "a new sequence of the list",
            [&]() -> std::shared_ptr<ViewController> {
                auto list = push(std::make_shared<TouchSequenceListViewController>(TouchSequenceListStyle::Manage));
                tapBarButton(true); // Edit
                // Row 2 is CreateNew, after the default and "Work".
                tapRow(*list->tableView(), 2); // "CreateNew"
                return list;
            },
            2 },
        { "a listed sequence in the editor",
            [&]() -> std::shared_ptr<ViewController> {
                auto editor = push(std::make_shared<TouchSequenceEditorViewController>());
                auto work = TouchSequenceHelper::getTouchSequences().back();
                auto codeLine = findView<Button>(*editor->tableView(), [&](Button& button) {
                    return button.currentTitle() == TouchSequenceEditorViewController::passwordLine(*work);
                });
                EXPECT_TRUE(codeLine);
                if (codeLine) {
                    driver().tap(*codeLine);
                    driver().advance(1.0);
                }
                return editor;
            },
            2 },
    };
    for (const Row& row : rows) {
        auto screen = row.openRecorderFromScreen();
        auto recorder = top<SetTouchSequenceViewController>();
        ASSERT_TRUE(recorder) << row.name;
        for (char letter : std::string("GAB"))
            driver().tap(*recorder->helper()->touchView()->zones().at(size_t(letter - 'A')));

        FileSystem::failNext(FileSystem::Operation::Write, ENOSPC);
        tapBarButton(true); // Done, refused by the disk
        EXPECT_EQ(alertMessage(), localizedString("SettingsNotSavedMsg")) << row.name;
        EXPECT_EQ(navigation->topViewController(), screen) << row.name << ": the recorder left under the alert";
        ASSERT_TRUE(driver().pressAlertButton(0)) << row.name;
        EXPECT_EQ(navigation->topViewController(), screen) << row.name;

        EXPECT_EQ(TouchSequenceHelper::getTouchSequences().size(), row.sequencesAfter) << row.name;
        // The newest sequence still has no code, because the refused write was not applied in
        // memory.
        EXPECT_EQ(TouchSequenceHelper::getTouchSequences().back()->password(), std::nullopt) << row.name << ": memory keeps what the disk holds";
        rereadSettings();
        EXPECT_EQ(TouchSequenceHelper::getTouchSequences().size(), row.sequencesAfter) << row.name;
        EXPECT_EQ(TouchSequenceHelper::getTouchSequences().back()->password(), std::nullopt) << row.name;
    }
}

// Dragging a folder onto another in the same sequence swaps them; dragging it into another
// sequence inserts it at the row it lands on. Each move is saved, and a refused one changes
// nothing.
TEST_F(TouchSequenceScreensTest, foldersMoveWithinAndBetweenSequencesAndEachMoveIsStored)
{
    auto defaultSequence = TouchSequenceHelper::getDefaultTouchSequence();
    defaultSequence->setName("First");
    defaultSequence->assotiatedEntitiesPath() = { folder("A"), folder("B"), folder("C") };
    ASSERT_TRUE(TouchSequenceHelper::saveTouchSequences());
    addSequence("Second", { folder("D") });
    auto editor = push(std::make_shared<TouchSequenceEditorViewController>());
    auto table = editor->tableView();
    tapBarButton(true); // Edit
    ASSERT_TRUE(table->isEditing());

    // Within a sequence the dragged folder and the one it lands on change places.
    dragRow(*table, IndexPath::forRow(0, 0), table->rectForRowAtIndexPath(IndexPath::forRow(2, 0)).center() + QPointF(0, 5));
    EXPECT_EQ(pathsOf("First"), (Paths_ { folder("C"), folder("B"), folder("A") }));

    // To another sequence it goes in at the row it lands on.
    dragRow(*table, IndexPath::forRow(1, 0), table->rectForRowAtIndexPath(IndexPath::forRow(0, 1)).center() + QPointF(0, -5));
    EXPECT_EQ(pathsOf("First"), (Paths_ { folder("C"), folder("A") }));
    EXPECT_EQ(pathsOf("Second"), (Paths_ { folder("B"), folder("D") }));
    EXPECT_EQ(table->numberOfRowsInSection(1), 2);

    // A move the disk refuses leaves every sequence as the disk has it.
    FileSystem::failNext(FileSystem::Operation::Write, ENOSPC);
    // This move of C into "Second" is refused by the failed write, so both sequences and the row
    // count stay unchanged.
    dragRow(*table, IndexPath::forRow(0, 0), table->rectForRowAtIndexPath(IndexPath::forRow(1, 1)).center() + QPointF(0, 5));
    EXPECT_EQ(alertMessage(), localizedString("SettingsNotSavedMsg"));
    ASSERT_TRUE(driver().pressAlertButton(0));
    EXPECT_EQ(pathsOf("First"), (Paths_ { folder("C"), folder("A") }));
    EXPECT_EQ(pathsOf("Second"), (Paths_ { folder("B"), folder("D") }));
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);

    rereadSettings();
    EXPECT_EQ(pathsOf("First"), (Paths_ { folder("C"), folder("A") }));
    EXPECT_EQ(pathsOf("Second"), (Paths_ { folder("B"), folder("D") }));
}

// A folder can be removed from a sequence only when another sequence also opens it. A is the
// default's alone and stays; B is also in "Second" and goes.
TEST_F(TouchSequenceScreensTest, aFolderIsTakenAwayOnlyWhenAnotherSequenceOpensIt)
{
    TouchSequenceHelper::getDefaultTouchSequence()->assotiatedEntitiesPath() = { folder("A"), folder("B") };
    ASSERT_TRUE(TouchSequenceHelper::saveTouchSequences());
    addSequence("Second", { folder("B") });
    auto editor = push(std::make_shared<TouchSequenceEditorViewController>());
    auto table = editor->tableView();
    tapBarButton(true); // Edit

    swipeDelete(*table, 0);
    EXPECT_EQ(alertMessage(), localizedString("CannotDeleteDirectory"));
    EXPECT_EQ(AlertView::visibleAlert()->title(), localizedString("Validation"));
    ASSERT_TRUE(driver().pressAlertButton(0));

    swipeDelete(*table, 1);
    EXPECT_FALSE(AlertView::visibleAlert());
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    rereadSettings();
    // After the reread the default keeps only A, which shows the removal of B was stored.
    EXPECT_EQ(TouchSequenceHelper::getDefaultTouchSequence()->assotiatedEntitiesPath(), Paths_ { folder("A") });
}

}
