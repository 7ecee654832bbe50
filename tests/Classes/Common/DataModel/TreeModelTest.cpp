/*
 * Checks the vault tree's File and Directory entities: their defaults, lookup of children by name
 * and kind, what clone keeps and drops, and that a folder's thumbnail stays cached until
 * updateImage.
 */
#include "tests/Classes/Common/VaultTestFixture.h"

#include "Classes/Common/Utils.h"

namespace {

// An empty subclass, so these cases run on VaultTest's fixture under the suite name TreeModel.
class TreeModel : public VaultTest { };

TEST_F(TreeModel, newEntitiesStartWithTheirDefaults)
{
    File file;
    EXPECT_EQ(file.type(), FileTypeOther);
    EXPECT_EQ(file.duration(), 0.0);
    EXPECT_TRUE(file.canMove() && file.canDelete() && file.canRename());
    EXPECT_EQ(file.parentDirectory(), nullptr);

    Directory folder;
    EXPECT_TRUE(folder.subelements().empty());
    EXPECT_EQ(folder.currentViewMode(), ViewModeList);
    EXPECT_EQ(folder.sortOrder(), SortOrderDateAscending);
    EXPECT_EQ(folder.level(), 0);
    EXPECT_FALSE(folder.isExpanded());
}

TEST_F(TreeModel, subdirectoriesLeaveFilesOut)
{
    auto folder = userFolder("Trip");
    fileIn(folder, "a.txt");
    EXPECT_TRUE(folder->getSubdirectories().empty());
    auto inner = FileManager::createSubdirectoryForDirectory(folder, "Day 1");
    fileIn(folder, "b.txt");
    ASSERT_EQ(folder->getSubdirectories().size(), 1u);
    EXPECT_EQ(folder->getSubdirectories()[0], inner);
    EXPECT_EQ(folder->getSubdirectoryWithName("Day 1"), inner);
    // Lookups go by kind as well as name: a file's name finds no subdirectory and a folder's name
    // finds no file.
    EXPECT_EQ(folder->getSubdirectoryWithName("a.txt"), nullptr);
    EXPECT_EQ(folder->getSubfileWithName("b.txt")->name(), "b.txt");
    EXPECT_EQ(folder->getSubfileWithName("Day 1"), nullptr);
}

TEST_F(TreeModel, clonesKeepIdentityButNeverRename)
{
    auto folder = userFolder("Trip");
    folder->setSortOrder(SortOrderManual);
    folder->setCurrentViewMode(ViewModeLargeThumbs);
    fileIn(folder, "a.txt");
    // The copy shares identity and display settings, but carries no children and refuses renaming.
    auto folderCopy = folder->clone();
    EXPECT_EQ(folderCopy->path(), folder->path());
    EXPECT_EQ(folderCopy->parentDirectory(), folder->parentDirectory());
    EXPECT_EQ(folderCopy->sortOrder(), SortOrderManual);
    EXPECT_EQ(folderCopy->currentViewMode(), ViewModeLargeThumbs);
    EXPECT_TRUE(folderCopy->subelements().empty());
    EXPECT_FALSE(folderCopy->canRename());

    // A file's clone keeps its type and a duration set after creation, and likewise cannot be
    // renamed.
    auto video = fileIn(folder, "clip.avi");
    video->setDuration(12.5);
    auto videoCopy = video->clone();
    EXPECT_EQ(videoCopy->type(), FileTypeVideo);
    EXPECT_EQ(videoCopy->duration(), 12.5);
    EXPECT_FALSE(videoCopy->canRename());
}

TEST_F(TreeModel, thumbnailIsCachedUntilTheFolderUpdatesItsImage)
{
    auto folder = userFolder("Trip");
    QImage first = folder->getThumbnail().qimage();
    ASSERT_FALSE(first.isNull());
    // Equal cacheKey values show the second call returned the same cached image rather than a
    // fresh one.
    EXPECT_EQ(folder->getThumbnail().qimage().cacheKey(), first.cacheKey());

    // A new cover shows only after updateImage.
    QImage cover(100, 100, QImage::Format_RGB32);
    cover.fill(Qt::red);
    // The cover is written to the folder's thumbnail path, so only the cache keeps it from
    // getThumbnail.
    std::string coverPath = FileManager::pathForThumbnailForEntity(folder, true);
    ASSERT_TRUE(cover.save(QString::fromStdString(coverPath), "png"));
    EXPECT_EQ(folder->getThumbnail().qimage().cacheKey(), first.cacheKey());
    folder->updateImage();
    EXPECT_EQ(folder->getThumbnail().qimage().pixelColor(50, 50), QColor(Qt::red));
}

}
