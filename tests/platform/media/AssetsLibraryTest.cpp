/*
 * Checks that an assets library built over the photo library's root folder lists its subfolders as
 * albums and their media files as assets. Each test points the process-wide root at a "Photos"
 * path inside its own temporary folder, builds albums and files with album() and touch(), and asks
 * for groups through enumerate(). The library answers later, on the main run loop: one callback
 * per group, then a null group as the end mark, or a single error instead. The tests then read
 * counts, file names, URLs, pictures and durations from the groups and assets that come back.
 */
#include "platform/media/AssetsLibrary.h"
#include "platform/media/PhotoLibrary.h"
#include "tests/support/MediaFixtures.h"

#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class AssetsLibraryTest : public ::testing::Test {
protected:
    // SetUp does not create the root itself; only album() makes folders under it, so a test that
    // makes none, such as aMissingLibraryIsARefusal, finds no library there.
    void SetUp() override
    {
        root = dir.filePath("Photos").toStdString();
        PhotoLibrary::setRootDirectory(root);
    }
    // The root is process-wide state, so it is cleared here; otherwise the next test would inherit
    // a path into this fixture's temporary folder, which is deleted with it.
    void TearDown() override { PhotoLibrary::setRootDirectory(""); }

    // A name containing a slash, such as "Beach/Nested", makes a folder inside an existing album.
    std::string album(const std::string& name)
    {
        std::string path = FileSystem::join(root, name);
        FileSystem::createDirectory(path);
        return path;
    }
    // Every file holds a single byte, so which of these files are listed can depend only on their
    // names, not on any decodable content.
    void touch(const std::string& folder, const std::string& name) { FileSystem::writeAtomically(FileSystem::join(folder, name), std::string("x")); }

    // What one enumeration produced: the groups in arrival order, whether the end mark came,
    // whether every callback ran on the main thread, and the error text if the library refused.
    struct Answer {
        std::vector<std::shared_ptr<AssetsGroup>> groups;
        bool ended { false };
        bool allOnMain { true };
        std::optional<std::string> failure;
    };
    // The library is a local, so it must stay alive until the run loop has delivered the whole
    // answer; aLibraryLetGoBeforeItsAnswerCallsNothing shows that once it is released, no callback
    // runs.
    Answer enumerate(unsigned types = AssetsGroup::TypeAll)
    {
        Answer answer;
        auto library = AssetsLibrary::create();
        library->enumerateGroupsWithTypes(types, [&](const std::shared_ptr<AssetsGroup>& group) {
            answer.allOnMain = answer.allOnMain && isMainThread();
            // A group after the null end mark means the library went on calling after saying it
            // was done.
            EXPECT_FALSE(answer.ended) << "an album after the end mark";
            if (group)
                answer.groups.push_back(group);
            else
                answer.ended = true;
        }, [&](const std::string& error) { answer.failure = error; });
        // Nothing may arrive inside enumerateGroupsWithTypes itself; any group collected by now
        // was delivered synchronously.
        EXPECT_TRUE(answer.groups.empty()) << "the answer must come later, on the main loop";
        // Spins the main loop until the end mark or an error arrives, giving up after the limit of
        // 10.
        EXPECT_TRUE(RunLoop::runUntil([&] { return answer.ended || answer.failure; }, 10));
        return answer;
    }

    static std::vector<std::string> names(const std::vector<std::shared_ptr<AssetsGroup>>& groups)
    {
        std::vector<std::string> result;
        for (const auto& group : groups)
            result.push_back(group->name());
        return result;
    }
    // The index must match the count of non-null assets seen so far, so indices run 0, 1, 2…
    // without gaps; the null asset is the closing call and is skipped.
    static std::vector<std::string> fileNames(const AssetsGroup& group)
    {
        std::vector<std::string> result;
        group.enumerateAssetsUsingBlock([&](const std::shared_ptr<Asset>& asset, int index, bool&) {
            if (asset) {
                EXPECT_EQ(index, int(result.size()));
                result.push_back(FileSystem::lastPathComponent(asset->path()));
            }
        });
        return result;
    }

    // Returns null unless the group holds exactly one asset, so a test that asserts on the result
    // also proves the count.
    static std::shared_ptr<Asset> onlyAsset(const AssetsGroup& group)
    {
        std::vector<std::shared_ptr<Asset>> assets;
        group.enumerateAssetsUsingBlock([&](const auto& each, int, bool&) { if (each) assets.push_back(each); });
        return assets.size() == 1 ? assets.front() : nullptr;
    }

    QTemporaryDir dir;
    std::string root;
};

TEST_F(AssetsLibraryTest, albumsAreFoldersWithTheCameraRollFirst)
{
    std::string beach = album("Beach");
    std::string roll = album("Camera Roll");
    album("Alps");
    album(".Trash");
    album("Beach/Nested");
    touch(root, "loose.jpg");
    ASSERT_EQ(::symlink(beach.c_str(), FileSystem::join(root, "Linked").c_str()), 0);
    for (const char* name : { "IMG_0002.JPG", "IMG_0001.jpg", "clip.MOV", "notes.txt", ".hidden.jpg", "old.avi" })
        touch(roll, name);
    ASSERT_EQ(::symlink(FileSystem::join(roll, "IMG_0001.jpg").c_str(), FileSystem::join(roll, "link.jpg").c_str()), 0);

    Answer all = enumerate();
    ASSERT_FALSE(all.failure);
    EXPECT_TRUE(all.allOnMain);
    EXPECT_EQ(names(all.groups), (std::vector<std::string> { "Camera Roll", "Alps", "Beach" }));
    const AssetsGroup& cameraRoll = *all.groups[0];
    EXPECT_EQ(cameraRoll.type(), AssetsGroup::TypeSavedPhotos);
    EXPECT_EQ(fileNames(cameraRoll), (std::vector<std::string> { "IMG_0001.jpg", "IMG_0002.JPG", "clip.MOV", "old.avi" }));
    // An album with no files is still listed; it simply reports zero assets.
    EXPECT_EQ(all.groups[1]->numberOfAssets(), 0);

    // The type mask selects the camera roll alone or the ordinary albums alone.
    EXPECT_EQ(names(enumerate(AssetsGroup::TypeSavedPhotos).groups), (std::vector<std::string> { "Camera Roll" }));
    EXPECT_EQ(names(enumerate(AssetsGroup::TypeAlbum).groups), (std::vector<std::string> { "Alps", "Beach" }));
}

// A single camera roll with two photo suffixes and three video suffixes; each filter changes both
// numberOfAssets and what enumeration yields, keeping the sorted order.
TEST_F(AssetsLibraryTest, filtersNarrowCountsAndEnumeration)
{
    std::string roll = album("Camera Roll");
    for (const char* name : { "a.jpg", "b.mov", "c.png", "d.mp4", "e.3gp" })
        touch(roll, name);
    Answer answer = enumerate();
    ASSERT_EQ(answer.groups.size(), 1u);
    AssetsGroup& group = *answer.groups[0];

    struct Row {
        const char* name;
        AssetsFilter filter;
        std::vector<std::string> files;
    };
    for (const Row& row : {
             Row { "everything", AssetsFilter::AllAssets, { "a.jpg", "b.mov", "c.png", "d.mp4", "e.3gp" } },
             Row { "photos", AssetsFilter::AllPhotos, { "a.jpg", "c.png" } },
             Row { "videos", AssetsFilter::AllVideos, { "b.mov", "d.mp4", "e.3gp" } },
         }) {
        group.setAssetsFilter(row.filter);
        EXPECT_EQ(group.numberOfAssets(), int(row.files.size())) << row.name;
        EXPECT_EQ(fileNames(group), row.files) << row.name;
    }

    // Stopping early still ends with the closing call.
    group.setAssetsFilter(AssetsFilter::AllAssets);
    int calls = 0;
    bool closed = false;
    // Stop is set on the second asset; the test expects exactly two asset calls and then the null
    // closing call anyway.
    group.enumerateAssetsUsingBlock([&](const std::shared_ptr<Asset>& asset, int, bool& stop) {
        if (!asset) {
            closed = true;
            return;
        }
        ++calls;
        stop = calls == 2;
    });
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(closed);
}

// With no root folder at all, the error callback runs with a non-empty message and no group is
// delivered.
TEST_F(AssetsLibraryTest, aMissingLibraryIsARefusal)
{
    Answer answer = enumerate();
    ASSERT_TRUE(answer.failure.has_value());
    EXPECT_FALSE(answer.failure->empty());
    EXPECT_TRUE(answer.groups.empty());
}

// The library is released right after asking; the half-second spin gives a background scan time to
// post its answer, and neither callback may run.
TEST_F(AssetsLibraryTest, aLibraryLetGoBeforeItsAnswerCallsNothing)
{
    album("Camera Roll");
    bool called = false;
    auto library = AssetsLibrary::create();
    library->enumerateGroupsWithTypes(AssetsGroup::TypeAll, [&](const auto&) { called = true; }, [&](const auto&) { called = true; });
    library.reset();
    // The scan runs in the background; give its answer time to reach the main loop.
    RunLoop::runUntil([] { return false; }, 0.5);
    EXPECT_FALSE(called);
}

// The stored picture is 40 x 20, red on the left half and blue on the right, written with EXIF
// orientation 6. The representation hands back the pixels as stored (still 40 x 20) and reports
// the turn as Right, leaving the turn to whoever draws it. The URL percent-encodes the space as
// %20. The thumbnail is 75 x 75 points at scale 2, and the group's poster is that same thumbnail.
TEST_F(AssetsLibraryTest, picturesKeepTheirStoredPixelsAndOrientation)
{
    std::string roll = album("Camera Roll");
    QImage stored(40, 20, QImage::Format_RGB32);
    stored.fill(Qt::red);
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            stored.setPixelColor(x, y, Qt::blue);
    ASSERT_TRUE(writeJpegWithOrientation(FileSystem::join(roll, "portrait photo.jpg"), stored, 6));

    Answer answer = enumerate();
    ASSERT_EQ(answer.groups.size(), 1u);
    auto asset = onlyAsset(*answer.groups[0]);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->type(), AssetType::Photo);
    EXPECT_FALSE(asset->duration());
    EXPECT_EQ(asset->url(), "file://" + QUrl::toPercentEncoding(QString::fromStdString(roll), "/").toStdString() + "/portrait%20photo.jpg");
    EXPECT_EQ(asset->urls(), (std::map<std::string, std::string> { { "public.jpeg", asset->url() } }));

    AssetRepresentation representation = asset->defaultRepresentation();
    EXPECT_EQ(representation.fullResolutionImage().size(), QSize(40, 20));
    EXPECT_EQ(representation.orientation(), ImageOrientation::Right);
    EXPECT_EQ(representation.scale(), 1.0);

    Image thumbnail = asset->thumbnail();
    EXPECT_EQ(thumbnail.size(), QSizeF(75, 75));
    EXPECT_EQ(thumbnail.scale(), 2.0);
    EXPECT_EQ(answer.groups[0]->posterImage(), thumbnail);
}

// The library hands out the stored pixels with the file's orientation; redrawn upright they
// must look exactly as the decoder shows the file, in the same pixel format.
TEST_F(AssetsLibraryTest, everyExifOrientationTurnsUprightAsTheDecoderShowsIt)
{
    // Orientations 1 to 8 each write the same 30 x 20 picture; those that turn it a quarter make
    // the expected image 20 x 30, so the size check alone catches a missed turn.
    QImage stored(30, 20, QImage::Format_RGB32);
    stored.fill(Qt::white);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 15; ++x)
            stored.setPixelColor(x, y, Qt::red); // one marked corner tells every turn apart
    for (int orientation = 1; orientation <= 8; ++orientation) {
        std::string path = dir.filePath(QString("o%1.jpg").arg(orientation)).toStdString();
        ASSERT_TRUE(writeJpegWithOrientation(path, stored, orientation));
        AssetRepresentation representation(path);
        QImage upright = Image(representation.fullResolutionImage(), 1, representation.orientation()).uprightImage().qimage();
        QImageReader reader(QString::fromStdString(path));
        reader.setAutoTransform(true);
        QImage expected = reader.read();
        ASSERT_EQ(upright.size(), expected.size()) << "orientation " << orientation;
        // No alpha channel added: a JPEG encoder would flatten it into yet another copy of a
        // photo that may be 400 MB.
        EXPECT_EQ(upright.format(), QImage::Format_RGB32) << "orientation " << orientation;
        // Sampled two pixels inside each corner and compared with a tolerance, because JPEG is
        // lossy; only the red top-left quarter differs between corners, so a wrong turn or mirror
        // moves it to another corner.
        for (QPoint corner : { QPoint(2, 2), QPoint(expected.width() - 3, 2), QPoint(2, expected.height() - 3),
                 QPoint(expected.width() - 3, expected.height() - 3) })
            EXPECT_TRUE(similarColours(upright.pixelColor(corner), expected.pixelColor(corner)))
                << "orientation " << orientation << " at " << corner.x() << "," << corner.y();
    }
}

// A two-second green clip: reported as a video with a duration within 0.2 s, a 75 x 75 thumbnail
// whose centre is green within a tolerance of 60, and no full-resolution image.
TEST_F(AssetsLibraryTest, videosHaveALengthAndAFrame)
{
    std::string roll = album("Camera Roll");
    ASSERT_TRUE(makeTestVideo(FileSystem::join(roll, "clip.mov"), { "green" }, 2.0));
    Answer answer = enumerate();
    ASSERT_EQ(answer.groups.size(), 1u);
    auto asset = onlyAsset(*answer.groups[0]);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->type(), AssetType::Video);
    ASSERT_TRUE(asset->duration());
    EXPECT_NEAR(*asset->duration(), 2.0, 0.2);
    EXPECT_EQ(asset->urls().begin()->first, "com.apple.quicktime-movie");
    Image thumbnail = asset->thumbnail();
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(thumbnail.size(), QSizeF(75, 75));
    EXPECT_TRUE(similarColours(centreColour(thumbnail.qimage()), QColor("green"), 60));
    EXPECT_TRUE(asset->defaultRepresentation().fullResolutionImage().isNull());
}

}
