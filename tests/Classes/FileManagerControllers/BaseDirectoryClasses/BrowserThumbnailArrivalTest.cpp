// Thumbnails that are made after the vault opens: the load does not wait for them, and the
// browser shows each one in the cells already on screen as soon as it is written.

#include "tests/Classes/FileManagerControllers/BaseDirectoryClasses/BrowserTestFixture.h"
#include "tests/support/MediaFixtures.h"

#include "Classes/Common/ThumbnailQueue.h"
#include "Classes/CustomUI/FileCell.h"
#include "platform/core/RunLoop.h"
#include "platform/media/DecodeBudget.h"
#include "platform/ui/ImageView.h"

namespace {

constexpr int kPictures = 6;

class BrowserThumbnailArrival : public BrowserTest {
protected:
    // A vault made on another device: its pictures are there, their thumbnails for this
    // device are not. The Pictures folder shows in `viewMode`.
    void makeVaultWithoutThumbnails(int viewMode)
    {
        auto pictures = FileManager::getRootDirectory()->getSubdirectoryWithName("Pictures");
        ASSERT_TRUE(pictures);
        pictures->setCurrentViewMode(viewMode);
        FileManager::saveDirectoryPreferecesForDirectory(pictures);
        const QColor colours[] = { Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta };
        for (int i = 0; i < kPictures; ++i) {
            QImage photo(640, 480, QImage::Format_RGB32);
            photo.fill(colours[i]);
            ASSERT_TRUE(photo.save(QString::fromStdString(inVault("Pictures/IMG_" + std::to_string(i) + ".jpg")), "jpeg"));
        }
        FileManager::remove();
    }

    static bool thumbnailWasWritten(const std::shared_ptr<BaseEntity>& file)
    {
        return FileSystem::exists(thumbnailIn(inVault("Pictures"), file->name()));
    }

    // The image each visible cell of the Pictures browser shows for its file.
    static std::vector<std::pair<std::shared_ptr<BaseEntity>, Image>> shownImages(DirectoryManagerController& browser)
    {
        std::vector<std::pair<std::shared_ptr<BaseEntity>, Image>> shown;
        if (browser.currentDMControl() == browser.listControl()) {
            for (const auto& cell : browser.listControl()->tblContent()->visibleCells()) {
                auto fileCell = std::dynamic_pointer_cast<FileCell>(cell);
                if (fileCell)
                    shown.emplace_back(fileCell->currentFile(), fileCell->imView()->image());
            }
        } else {
            for (const auto& tile : browser.smallThumbsControl()->thumbsArray())
                shown.emplace_back(tile->entity(), tile->thumbnailView()->image());
        }
        return shown;
    }
};

}

TEST_F(BrowserThumbnailArrival, theVaultOpensBeforeItsPictureThumbnailsAndEachShowsWhenItLands)
{
    const struct {
        const char* label;
        int viewMode;
    } cases[] = {
        { "small grid", ViewModeSmallThumbs },
        { "list", ViewModeList },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FileManager::remove();
        FileSystem::removeItem(vault());
        makeVaultWithoutThumbnails(c.viewMode);

        // Every decode waits while the test holds the whole budget, so the screen is surely
        // shown before any thumbnail is made.
        auto& budget = DecodeBudget::processWide();
        auto hold = budget.reserve(budget.capacity());
        ASSERT_TRUE(hold);
        auto root = showRoot();
        auto pictures = FileManager::getRootDirectory()->getSubdirectoryWithName("Pictures");
        ASSERT_EQ(pictures->subelements().size(), size_t(kPictures));
        for (const auto& picture : pictures->subelements())
            EXPECT_FALSE(thumbnailWasWritten(picture)) << "the load waited for " << picture->name();

        tapItem(*root, pictures);
        // The push slides in over a third of a second on the test's clock.
        driver().advance(1.0);
        auto browser = std::static_pointer_cast<DirectoryManagerController>(navigation->topViewController());
        ASSERT_NE(browser, root);
        ASSERT_EQ(shownImages(*browser).size(), size_t(kPictures));
        for (const auto& [file, image] : shownImages(*browser))
            EXPECT_EQ(image, Image::named("file-icon.png")) << file->name() << " before its thumbnail";
        saveSnapshotForViewing(driver(), std::string("thumbnails-pending-") + c.label);

        hold.release();
        ASSERT_TRUE(RunLoop::runUntil([] { return ThumbnailQueue::pendingCount() == 0; }, 120));
        driver().runPending();
        for (const auto& [file, image] : shownImages(*browser)) {
            ASSERT_TRUE(thumbnailWasWritten(file)) << file->name();
            EXPECT_NE(image, Image::named("file-icon.png")) << file->name() << " still shows the icon";
            EXPECT_EQ(image.qimage().size(), QSize(100, 100)) << file->name();
        }
        saveSnapshotForViewing(driver(), std::string("thumbnails-arrived-") + c.label);
        navigation.reset();
        window->setRootViewController(nullptr);
    }
}
