/*
 * Drives DMListControl through the UI test driver against a fake browser that serves entities and
 * records each callback it receives as a string. Tests check row heights and cell layouts, cell
 * reuse, folder badges, and how taps, deletes and reorders in browse and edit modes reach the
 * browser. SetUp makes the list fill the window and wires the fake as both data source and
 * delegate; show replaces the items, reloads and runs pending work, so cells exist before they are
 * inspected.
 */
#include "BrowserTestEntities.h"
#include "tests/platform/ui/UiTestFixture.h"

#include "Classes/Common/Utils.h"
#include "Classes/CustomUI/DMListControl.h"
#include "Classes/CustomUI/DMListControlDataSource.h"
#include "Classes/CustomUI/DirectoryCell.h"
#include "Classes/CustomUI/FileCell.h"
#include "Classes/CustomUI/NumberWithBadge.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace {

// Stands in for the browser: serves items and records the list's reports. Deleting removes
// the item unless the vault is to refuse it.
class FakeBrowser : public DMListControlDataSource, public DMControlDelegate {
public:
    // The rows the list asks for, by index; at throws when an index is out of range.
    std::vector<std::shared_ptr<BaseEntity>> items;
    // Every callback in the order it came, checked as a whole by the tests.
    std::vector<std::string> reports;
    // When set, a delete is reported but the item stays, as when the vault refuses it.
    bool refuseDelete { false };

    int numberOfItems() override { return int(items.size()); }
    std::shared_ptr<BaseEntity> itemForIndex(int index) override { return items.at(index); }

    bool canSelectItem(const std::shared_ptr<BaseEntity>&) override
    {
        reports.push_back("canSelect");
        return true;
    }
    void itemWasSelected(const std::shared_ptr<BaseEntity>& item) override { reports.push_back("open " + item->name()); }
    void moveItemAtIndex(int index, int toIndex) override
    {
        reports.push_back("move " + std::to_string(index) + " " + std::to_string(toIndex));
        // Swapping is enough for the reorder test, which checks only the report.
        std::swap(items.at(index), items.at(toIndex));
    }
    void deleteItemAtIndex(int index, bool needReload) override
    {
        reports.push_back("delete " + std::to_string(index) + (needReload ? " reload" : " no reload"));
        if (!refuseDelete)
            items.erase(items.begin() + index);
    }
    void itemWasLongPressed(const std::shared_ptr<BaseEntity>& item) override { reports.push_back("menu " + item->name()); }
    void controlDidFinishUpdate(BaseDMControl&) override { }
};

using Strings = std::vector<std::string>;

class DMListControlTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        list = DMListControl::create(window->bounds());
        list->setDataSource(browser);
        list->setDelegate(browser);
        window->addSubview(list);
    }

    // Reloading and running pending work lets the table lay out and hand out cells before a test
    // looks at them.
    void show(std::vector<std::shared_ptr<BaseEntity>> items)
    {
        browser->items = std::move(items);
        list->reloadData();
        driver().runPending();
    }

    template<typename Cell>
    std::shared_ptr<Cell> cellAt(int row)
    {
        // Gives null when the row has no cell or its cell is of another type.
        return std::dynamic_pointer_cast<Cell>(list->tblContent()->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
    }

    std::shared_ptr<FakeBrowser> browser = std::make_shared<FakeBrowser>();
    std::shared_ptr<DMListControl> list;
};

TEST_F(DMListControlTest, videoRowIsTallerWithBandCameraAndDuration)
{
    // 61 seconds shows as 01:01; a video row is 80 high with a 70 by 70 image, any other file row
    // 50 high with a 40 by 40 image.
    show({ makeFile("clip.mkv", FileTypeVideo, 61), makeFile("photo.jpg", FileTypePicture) });
    EXPECT_EQ(list->tblContent()->rectForRowAtIndexPath(IndexPath::forRow(0, 0)).height(), 80);
    EXPECT_EQ(list->tblContent()->rectForRowAtIndexPath(IndexPath::forRow(1, 0)).height(), 50);

    auto video = cellAt<FileCell>(0);
    ASSERT_TRUE(video);
    video->layoutIfNeeded();
    // Widths of the labels are given relative to the content width, so the test does not depend on
    // the window size.
    const double w = video->contentView()->bounds().width();
    EXPECT_EQ(video->imView()->frame(), QRectF(5, 5, 70, 70));
    EXPECT_EQ(video->lblName()->frame(), QRectF(90, 0, w - 114, 53));
    EXPECT_EQ(video->lblDescription()->frame(), QRectF(90, 53, w - 114, 27));
    EXPECT_EQ(video->bottomView()->frame(), QRectF(5, 57, 70, 18));
    EXPECT_EQ(video->cameraImageView()->frame(), QRectF(10, 58, 16, 16));
    EXPECT_EQ(video->lblTime()->frame(), QRectF(30, 60, 40, 12));
    EXPECT_EQ(video->lblName()->text(), "clip.mkv");
    EXPECT_EQ(video->lblTime()->text(), "01:01");
    EXPECT_NE(video->lblDescription()->text().find("01:01"), std::string::npos);
    EXPECT_EQ(video->accessoryType(), TableViewCellAccessoryType::DetailDisclosureButton);

    auto picture = cellAt<FileCell>(1);
    ASSERT_TRUE(picture);
    picture->layoutIfNeeded();
    EXPECT_EQ(picture->imView()->frame(), QRectF(5, 5, 40, 40));
    EXPECT_EQ(picture->lblName()->frame(), QRectF(60, 0, w - 84, 50));
    EXPECT_TRUE(picture->bottomView()->isHidden());
}

// A cell reused for a picture after a video must hide the description, band, camera and time again
// and return to the 50-high row.
TEST_F(DMListControlTest, reusedCellThatShowedAVideoHidesTheVideoPartsForAPicture)
{
    show({ makeFile("clip.mkv", FileTypeVideo, 61) });
    auto cell = cellAt<FileCell>(0);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->bottomView()->isHidden());

    show({ makeFile("photo.jpg", FileTypePicture) });
    auto reused = cellAt<FileCell>(0);
    ASSERT_EQ(reused, cell) << "the table hands the same cell out again";
    for (const std::shared_ptr<View>& part : std::initializer_list<std::shared_ptr<View>> {
             reused->lblDescription(), reused->bottomView(), reused->cameraImageView(), reused->lblTime() })
        EXPECT_TRUE(part->isHidden());
    EXPECT_EQ(reused->currentFile()->name(), "photo.jpg");
    EXPECT_EQ(list->tblContent()->rectForRowAtIndexPath(IndexPath::forRow(0, 0)).height(), 50);
}

TEST_F(DMListControlTest, folderRowShowsItsNameAndABadgeOnlyWhenItHoldsItems)
{
    // The empty folder hides its badge; the others show their number of children as the count.
    show({ makeFolder("Pictures"), makeFolder("one", 1), makeFolder("many", 12) });
    auto empty = cellAt<DirectoryCell>(0);
    ASSERT_TRUE(empty);
    empty->layoutIfNeeded();
    const double w = empty->contentView()->bounds().width();
    EXPECT_EQ(empty->imView()->frame(), QRectF(5, 5, 40, 40));
    EXPECT_EQ(empty->txtName()->frame(), QRectF(50, 0, w - 140, 50));
    EXPECT_EQ(empty->numberView()->frame(), QRectF(w - 70, 15, 60, 30));
    // The folder name is shown through localizeName and the field can't be edited outside edit
    // mode.
    EXPECT_EQ(empty->txtName()->text(), Utils::localizeName("Pictures"));
    EXPECT_FALSE(empty->txtName()->isEnabled());
    EXPECT_EQ(empty->accessoryType(), TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_TRUE(empty->numberView()->isHidden());

    auto one = cellAt<DirectoryCell>(1);
    EXPECT_FALSE(one->numberView()->isHidden());
    EXPECT_EQ(one->numberView()->count(), 1);
    EXPECT_EQ(cellAt<DirectoryCell>(2)->subitemsCount(), 12);
}

TEST_F(DMListControlTest, browseModeOpensRowsAndTheAccessoryOpensTheMenu)
{
    show({ makeFile("a.txt", FileTypeText), makeFolder("b") });
    driver().tap(*cellAt<FileCell>(0));
    driver().tap(*cellAt<DirectoryCell>(1));
    driver().tap(*cellAt<FileCell>(0)->accessoryButton());
    // canSelectItem is not reported here; row taps open the item, and the accessory button opens
    // its menu.
    EXPECT_EQ(browser->reports, (Strings { "open a.txt", "open b", "menu a.txt" }));
    EXPECT_FALSE(list->tblContent()->indexPathForSelectedRow()) << "a tapped row is deselected at once";
    EXPECT_TRUE(list->selectedItems().empty());
}

TEST_F(DMListControlTest, editModeOpensNothingAndOffersNoControlsForAFixedFolder)
{
    auto fixed = makeFolder("Pictures");
    // A folder that can't be deleted or moved gets neither the editing control nor the reorder
    // handle.
    fixed->setCanDelete(false);
    fixed->setCanMove(false);
    show({ makeFile("a.txt", FileTypeText), fixed });
    list->setMode(DMControlModeEdit);
    driver().runPending();
    EXPECT_TRUE(list->tblContent()->isEditing());

    auto file = cellAt<FileCell>(0);
    auto folder = cellAt<DirectoryCell>(1);
    EXPECT_TRUE(file->editingControl());
    EXPECT_TRUE(file->reorderControl());
    EXPECT_FALSE(folder->editingControl());
    EXPECT_FALSE(folder->reorderControl());

    driver().tap(*folder);
    // In edit mode a tap neither opens the item nor selects it, so nothing is reported.
    EXPECT_TRUE(browser->reports.empty()) << "no opening, no ticking while editing";
    EXPECT_TRUE(list->selectedItems().empty());

    list->setMode(DMControlModeBrowse);
    EXPECT_FALSE(list->tblContent()->isEditing());
}

TEST_F(DMListControlTest, deletingARowReportsWithoutReloadAndTheRowGoesAway)
{
    show({ makeFile("a.txt", FileTypeText), makeFile("b.txt", FileTypeText) });
    list->setMode(DMControlModeEdit);
    driver().runPending();
    driver().tap(*cellAt<FileCell>(0)->editingControl());
    driver().tap(*cellAt<FileCell>(0)->deleteConfirmationButton());
    driver().advance(1.0);
    // The list removes the row itself, so it asks the browser not to reload.
    EXPECT_EQ(browser->reports, (Strings { "delete 0 no reload" }));
    EXPECT_EQ(list->tblContent()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(cellAt<FileCell>(0)->currentFile()->name(), "b.txt");
}

TEST_F(DMListControlTest, aDeleteTheVaultRefusedKeepsTheRow)
{
    show({ makeFile("a.txt", FileTypeText), makeFile("b.txt", FileTypeText) });
    browser->refuseDelete = true;
    list->setMode(DMControlModeEdit);
    driver().runPending();
    driver().tap(*cellAt<FileCell>(0)->editingControl());
    driver().tap(*cellAt<FileCell>(0)->deleteConfirmationButton());
    driver().advance(1.0);
    // The browser kept the item, so after the refused delete the row count and the first row stay
    // as they were.
    EXPECT_EQ(list->tblContent()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(cellAt<FileCell>(0)->currentFile()->name(), "a.txt");
}

TEST_F(DMListControlTest, reorderingARowReportsTheMove)
{
    show({ makeFile("a.txt", FileTypeText), makeFile("b.txt", FileTypeText), makeFile("c.txt", FileTypeText) });
    list->setMode(DMControlModeEdit);
    driver().runPending();
    const QPointF handle = TestDriver::screenPoint(*cellAt<FileCell>(0)->reorderControl());
    // Dragging the handle of row 0 down 100 points in 10 steps over half a second passes two
    // 50-high rows and lands it at index 2.
    driver().drag(handle, handle + QPointF(0, 100), 10, 0.5);
    driver().advance(1.0);
    EXPECT_EQ(browser->reports, (Strings { "move 0 2" }));
}

} // namespace
