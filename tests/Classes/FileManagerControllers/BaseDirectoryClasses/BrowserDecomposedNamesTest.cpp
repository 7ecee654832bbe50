/*
 * Checks that a file with a decomposed name and one with a precomposed name, in the same folder,
 * are listed as two separate rows. Each row's name label must carry its own file's exact bytes,
 * and the two labels must render to identical images. The folder read straight from disk must
 * still hold both names unchanged.
 */
#include "tests/Classes/FileManagerControllers/BaseDirectoryClasses/BrowserTestFixture.h"

#include "Classes/CustomUI/FileCell.h"
#include "platform/core/FileSystem.h"
#include "platform/ui/Label.h"

#include <QDir>

namespace {

// Adds nothing to BrowserTest; it only gives these cases their own fixture name.
class BrowserDecomposedNamesTest : public BrowserTest { };

}

// A file named on a system that decomposes names lists beside its precomposed twin: both names
// draw alike, and the one on disk keeps its own bytes.
TEST_F(BrowserDecomposedNamesTest, aDecomposedNameListsLikeItsPrecomposedTwinAndKeepsItsBytes)
{
    const std::string decomposed = "Cafe\xCC\x81.txt";
    const std::string precomposed = "Caf\xC3\xA9.txt";
    auto folder = userFolder("Notes");
    // Both files hold the same contents, so only their names tell them apart.
    auto decomposedFile = fileIn(folder, decomposed, "same");
    auto precomposedFile = fileIn(folder, precomposed, "same");
    showRoot();
    auto browser = open(folder);
    ASSERT_TRUE(browser);

    auto table = browser->listControl()->tblContent();
    // The row index is the file's position in filteredItems. Returns that row's name label, or
    // null with a recorded failure when the file is not listed.
    auto nameLabelOf = [&](const std::shared_ptr<File>& file) -> std::shared_ptr<Label> {
        const auto& shown = browser->filteredItems();
        auto at = std::find(shown.begin(), shown.end(), file);
        EXPECT_NE(at, shown.end()) << "not listed";
        if (at == shown.end())
            return nullptr;
        auto cell = std::dynamic_pointer_cast<FileCell>(table->cellForRowAtIndexPath(IndexPath::forRow(int(at - shown.begin()), 0)));
        return cell ? cell->lblName() : nullptr;
    };
    auto decomposedLabel = nameLabelOf(decomposedFile);
    auto precomposedLabel = nameLabelOf(precomposedFile);
    ASSERT_TRUE(decomposedLabel && precomposedLabel);
    EXPECT_EQ(decomposedLabel->text(), decomposed);
    EXPECT_EQ(precomposedLabel->text(), precomposed);
    // Both labels are rendered at scale 2.0, and the two images must be equal.
    EXPECT_TRUE(Renderer::snapshot(*decomposedLabel, 2.0) == Renderer::snapshot(*precomposedLabel, 2.0))
        << "the accent is drawn on its letter in both rows";
    saveSnapshotForViewing(driver(), "browser-decomposed-and-precomposed-names");

    EXPECT_EQ(decomposedFile->name(), decomposed);
    // Lists the folder with QDir straight from disk, so this check does not go through the app's
    // own File objects.
    const QStringList onDisk = QDir(QString::fromStdString(folder->path())).entryList(QDir::Files);
    EXPECT_TRUE(onDisk.contains(QString::fromStdString(decomposed))) << "the decomposed name stays on disk as it was";
    EXPECT_TRUE(onDisk.contains(QString::fromStdString(precomposed)));
}
