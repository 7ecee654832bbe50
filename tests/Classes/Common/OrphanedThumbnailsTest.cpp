/*
 * Tests OrphanedThumbnails::removeFromVault against a vault holding many thumbnail layouts. Each
 * row builds one layout and names the path to watch, every path is first checked to exist, and one
 * pass then runs. Only the rows marked as not staying may vanish: thumbnails that are PNG data
 * under a picture or video name whose file is gone, at any depth. A second pass must find nothing,
 * and nothing reached through a symbolic link may be touched.
 */
#include "Classes/Common/OrphanedThumbnails.h"
#include "tests/Classes/Common/VaultTestFixture.h"

#include "platform/media/ImageDecoder.h"

#include <QImage>

#include <functional>

#include <unistd.h>

namespace {

class OrphanedThumbnailsTest : public VaultTest {
protected:
    // A thumbnail as the store writes it.
    static std::string png()
    {
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        auto bytes = ImageDecoder::pngData(image);
        return std::string(bytes.begin(), bytes.end());
    }

    // A place outside the vault, used for link targets and for folders reached only through links.
    std::string outside(const std::string& relative) const { return FileSystem::join(home() + "/outside", relative); }
};

TEST_F(OrphanedThumbnailsTest, onlyThumbnailsOfOursWhoseFileIsGoneAreRemoved)
{
    const std::string trip = inVault("Trip");
    // The thumbnail path for a name within a folder, which defaults to Trip.
    auto thumbnail = [&](const std::string& name, const std::string& folder = {}) {
        return thumbnailIn(folder.empty() ? trip : folder, name);
    };
    // Makes the link's parent folder first; a failed ASSERT only leaves the lambda, not the test.
    auto link = [](const std::string& target, const std::string& at) {
        FileSystem::createDirectory(FileSystem::deletingLastPathComponent(at));
        ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0) << at;
    };
    struct Row {
        const char* name;
        std::function<void()> make;
        std::string path;
        bool stays;
    };
    // Kept: a thumbnail whose file exists; a folder's own cover; content that is not PNG; a name
    // no picture or video has; a link or folder under a picture name; a file name that is now a
    // folder or a dangling link; the folder in the row labelled as another device's; and anything
    // reached only through a linked folder.
    const Row rows[] = {
        { "the thumbnail of a picture moved away", [&] { writeFile(thumbnail("moved.jpg"), png()); }, thumbnail("moved.jpg"), false },
        { "the thumbnail of a video removed", [&] { writeFile(thumbnail("removed.MOV"), png()); }, thumbnail("removed.MOV"), false },
        { "one in a folder further down",
            [&] { writeFile(thumbnail("deeper.png", trip + "/Day 1/Morning"), png()); },
            thumbnail("deeper.png", trip + "/Day 1/Morning"), false },
        { "a thumbnail whose picture is there",
            [&] {
                writeFile(trip + "/here.jpg");
                writeFile(thumbnail("here.jpg"), png());
            },
            thumbnail("here.jpg"), true },
        { "a folder's own cover, named as a picture",
            [&] {
                // album.png is a folder here, and it holds a thumbnail folder of its own with a
                // thumbnail of the same name.
                writeFile(inVault("album.png") + "/inside.txt");
                writeFile(thumbnail("album.png", inVault("album.png")), png());
            },
            thumbnail("album.png", inVault("album.png")), true },
        { "a file that is no PNG", [&] { writeFile(thumbnail("text.jpg"), "not a picture"); }, thumbnail("text.jpg"), true },
        { "a name no picture or video has", [&] { writeFile(thumbnail("notes.txt"), png()); }, thumbnail("notes.txt"), true },
        { "a link named as a picture",
            [&] {
                writeFile(outside("target.png"), png());
                link(outside("target.png"), thumbnail("link.jpg"));
            },
            thumbnail("link.jpg"), true },
        { "a folder named as a picture", [&] { writeFile(thumbnail("folder.jpg") + "/x.png", png()); }, thumbnail("folder.jpg"), true },
        { "a thumbnail whose name is now a folder",
            [&] {
                writeFile(trip + "/became.jpg/x.txt");
                writeFile(thumbnail("became.jpg"), png());
            },
            thumbnail("became.jpg"), true },
        { "a thumbnail whose name is now a dangling link",
            [&] {
                // The link points at nothing, yet its presence still counts as the file being
                // there.
                link(outside("nowhere.jpg"), trip + "/dangling.jpg");
                writeFile(thumbnail("dangling.jpg"), png());
            },
            thumbnail("dangling.jpg"), true },
        { "another device's thumbnail folder",
            [&] { writeFile(trip + "/_thumbsffffffffffffffffffffffffffffffffffffffff/other.jpg", png()); },
            trip + "/_thumbsffffffffffffffffffffffffffffffffffffffff/other.jpg", true },
        { "a folder of the vault that is a link",
            [&] {
                writeFile(thumbnail("beyond.jpg", outside("linked")), png());
                link(outside("linked"), trip + "/linked");
            },
            thumbnail("beyond.jpg", outside("linked")), true },
        { "a thumbnail folder that is a link",
            [&] {
                writeFile(outside("thumbs/away.jpg"), png());
                FileSystem::createDirectory(inVault("Linked thumbs"));
                // The thumbnail folder itself is a link to a folder outside the vault.
                link(outside("thumbs"), inVault("Linked thumbs/" + FileManager::thumbnailsFolderName()));
            },
            outside("thumbs/away.jpg"), true },
    };
    for (const Row& row : rows)
        row.make();
    for (const Row& row : rows)
        ASSERT_TRUE(FileSystem::exists(row.path) || FileSystem::isSymbolicLink(row.path)) << row.name;

    // Exactly the first three rows are removed.
    EXPECT_EQ(OrphanedThumbnails::removeFromVault(vault()), 3);
    for (const Row& row : rows)
        EXPECT_EQ(FileSystem::exists(row.path) || FileSystem::isSymbolicLink(row.path), row.stays) << row.name;
    EXPECT_TRUE(FileSystem::exists(outside("target.png"))) << "a link's target is never touched";
    EXPECT_EQ(OrphanedThumbnails::removeFromVault(vault()), 0) << "a second pass finds nothing";
}

}
