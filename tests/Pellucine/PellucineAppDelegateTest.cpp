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

TEST_F(PellucineAppDelegateTest, filesAreListedUnderTheirNamesBytesWhateverTheEncoding)
{
    // Names as an older system wrote them: Latin-1 bytes, which are no UTF-8.
    const std::string latin1 = FileSystem::join(Paths::documentsDirectory(), "Caf\xe9 \xe0 minuit.mkv");
    const std::string utf8 = FileSystem::join(Paths::documentsDirectory(), "Caf\xc3\xa9 (2).mkv");
    documentWithSize("Caf\xe9 \xe0 minuit.mkv");
    documentWithSize("Caf\xc3\xa9 (2).mkv");
    launch();
    EXPECT_EQ(table().numberOfRowsInSection(0), 2);
    std::vector<std::string> paths;
    for (const auto& file : allRecords())
        paths.push_back(file->path());
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string> { utf8, latin1 }));

    // A second scan knows both again and adds nothing.
    delegate->updateMediaLibrary();
    EXPECT_EQ(allRecords().size(), 2u);
    EXPECT_EQ(table().numberOfRowsInSection(0), 2);
}

}
