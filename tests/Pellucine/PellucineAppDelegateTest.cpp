#include "tests/Pellucine/PellucineFixture.h"

namespace {

using PellucineAppDelegateTest = PellucineFixture;

TEST_F(PellucineAppDelegateTest, scanTakesVideoFilesOfTheTopLevelOnly)
{
    struct Case {
        const char* name;
        bool scanned;
    };
    const Case cases[] = {
        { "a.MKV", true },
        { "movie.mp4", true },
        { "Clip.WebM", true },
        { "old.rmvb", true },
        { "b.txt", false },
        { "c.mp4.part", false },
        { "mp4", false },
        { "trailer.mp4 ", false },
        { "show.ts", true },
        { "photo.jpg", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PellucineAppDelegate::isScannedFileName(c.name), c.scanned) << c.name;

    const std::string documents = Paths::documentsDirectory();
    for (const char* name : { "a.MKV", "b.txt", "c.mp4.part" })
        documentWithSize(name);
    ASSERT_TRUE(FileSystem::createDirectory(FileSystem::join(documents, "folder.mp4")));
    documentWithSize("folder.mp4/inner.mkv");
    EXPECT_EQ(PellucineAppDelegate::scannedFilePaths(documents), (std::vector<std::string> { FileSystem::join(documents, "a.MKV") }));
    EXPECT_TRUE(PellucineAppDelegate::scannedFilePaths(FileSystem::join(documents, "missing")).empty());

    launch();
    ASSERT_EQ(allRecords().size(), 1u);
    EXPECT_EQ(allRecords().front()->path(), FileSystem::join(documents, "a.MKV"));
}

}
