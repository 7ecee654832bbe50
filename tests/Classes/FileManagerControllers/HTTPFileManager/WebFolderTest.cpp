/*
 * Exercises WebFolder against a fresh vault. listing renders the current folder as a single-quoted
 * array, show opens folders or resolves files by display name, and deleteItem removes an item.
 * storeUpload moves a connection's temporary file into the folder its kind belongs to. All of them
 * read FileManagerController's current folder, and show and storeUpload change it, so each case
 * sets it first.
 */
#include "FileManagerControllers/HTTPFileManager/WebFolder.h"
#include "WebFileManagerFixture.h"
#include "Classes/Common/ThumbnailQueue.h"
#include "platform/core/RunLoop.h"

#include "platform/core/LocalizedStrings.h"

#include <QBuffer>
#include <QImage>

namespace {

class WebFolderTest : public WebFileManagerTest {
protected:
    // An upload as the connection leaves it: a temporary file with the body's bytes.
    std::string uploadedFile(const std::string& content = "bytes")
    {
        // Each call gets a new numbered name, so files from earlier cases never collide.
        std::string path = FileSystem::join(Paths::temporaryDirectory(), "upload-" + std::to_string(++m_uploads));
        writeFile(path, content);
        return path;
    }

    // A real 40 by 30 PNG, so the thumbnail step has an image it can decode.
    static std::string pngBytes()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes.toStdString();
    }

private:
    int m_uploads { 0 };
};

}

TEST_F(WebFolderTest, listingOfTheRootAndOfAFolder)
{
    // The root lists a label row with id -1, then the four fixed folders in order with ids from 0.
    EXPECT_EQ(WebFolder::listing().text.value(),
        "[{'name':'(You are in the top directory)', 'id':-1, 'class':'label'},"
        "{'name':'Pictures', 'id':0, 'class':'folder'},{'name':'Videos', 'id':1, 'class':'folder'},"
        "{'name':'Audio', 'id':2, 'class':'folder'},{'name':'Text', 'id':3, 'class':'folder'}]");

    auto trip = userFolder("Trip's");
    FileManager::createSubdirectoryForDirectory(trip, "Day 1");
    fileIn(trip, "map.png");
    FileManagerController::setCurrentFileManagerDirectory(trip);
    // Inside a user folder the label names it and links the go-up pseudo name. The apostrophe is
    // backslash-escaped so it cannot end the quoted string.
    EXPECT_EQ(WebFolder::listing().text.value(),
        "[{'name':'Currently in folder: Trip\\'s (<a href=\"/files/Go Up A Directory\" class=\"link\">Go Up A "
        "Directory</a>)', 'id':-1, 'class':'label'},"
        "{'name':'Day 1', 'id':0, 'class':'folder'},{'name':'map.png', 'id':1, 'class':'file'}]");
}

TEST_F(WebFolderTest, aCurrentFolderThatLeftTheTreeCountsAsTheRoot)
{
    auto trip = userFolder("Trip");
    FileManagerController::setCurrentFileManagerDirectory(trip);
    ASSERT_TRUE(FileManager::deleteEntity(trip));
    // With its current folder deleted, listing falls back to the root view.
    EXPECT_EQ(WebFolder::listing().text.value().substr(0, 40), "[{'name':'(You are in the top directory)");
    // The folder object may still be alive elsewhere; it is out of the tree all the same.
    auto kept = trip;
    // kept holds the deleted folder alive, yet show still looks "Pictures" up from the root.
    EXPECT_EQ(WebFolder::show("Pictures").kind, WebFolder::ShowResult::Kind::OpenedFolder);
    EXPECT_EQ(current(), pictures());
}

TEST_F(WebFolderTest, showOpensFoldersGoesUpAndFindsFiles)
{
    auto holiday = FileManager::createSubdirectoryForDirectory(pictures(), "Holiday");
    auto beach = fileIn(holiday, "beach.jpg");

    EXPECT_EQ(WebFolder::show("Pictures").kind, WebFolder::ShowResult::Kind::OpenedFolder);
    EXPECT_EQ(current(), pictures());
    EXPECT_EQ(WebFolder::show("Holiday").kind, WebFolder::ShowResult::Kind::OpenedFolder);
    EXPECT_EQ(current(), holiday);

    auto file = WebFolder::show("beach.jpg");
    EXPECT_EQ(file.kind, WebFolder::ShowResult::Kind::File);
    EXPECT_EQ(file.path, beach->path());
    EXPECT_EQ(file.name, "beach.jpg");
    // An unknown name returns NotFound and leaves the current folder where it was.
    EXPECT_EQ(WebFolder::show("missing.jpg").kind, WebFolder::ShowResult::Kind::NotFound);
    EXPECT_EQ(current(), holiday);

    // The pseudo name moves up one level per call, from Holiday to Pictures to the root.
    EXPECT_EQ(WebFolder::show("Go Up A Directory").kind, WebFolder::ShowResult::Kind::OpenedFolder);
    EXPECT_EQ(current(), pictures());
    EXPECT_EQ(WebFolder::show("Go Up A Directory").kind, WebFolder::ShowResult::Kind::OpenedFolder);
    EXPECT_EQ(current(), root);
    // At the top the pseudo name is looked up like any other.
    EXPECT_EQ(WebFolder::show("Go Up A Directory").kind, WebFolder::ShowResult::Kind::NotFound);
    userFolder("Go Up A Directory");
    EXPECT_EQ(WebFolder::show("Go Up A Directory").kind, WebFolder::ShowResult::Kind::OpenedFolder);
    EXPECT_EQ(current()->name(), "Go Up A Directory");
}

TEST_F(WebFolderTest, fixedFoldersAreShownAndOpenedByTheirDisplayNames)
{
    QTemporaryDir resources;
    // One strings entry renames the Pictures folder to "Bilder" once LocalizedStrings::reload
    // runs.
    writeFile(resources.path().toStdString() + "/strings/vault.strings", "\"PicturesFolder\" = \"Bilder\";\n");
    Paths::setResourcesDirectory(resources.path().toStdString());
    LocalizedStrings::reload();

    EXPECT_NE(WebFolder::listing().text.value().find("{'name':'Bilder', 'id':0, 'class':'folder'}"), std::string::npos);
    EXPECT_EQ(WebFolder::show("Bilder").kind, WebFolder::ShowResult::Kind::OpenedFolder);
    EXPECT_EQ(current(), pictures());
    EXPECT_NE(WebFolder::listing().text.value().find("Currently in folder: Bilder ("), std::string::npos);

    // Restoring the resources directory and reloading gives later tests the default names.
    Paths::setResourcesDirectory({});
    LocalizedStrings::reload();
}

TEST_F(WebFolderTest, deleteAnswersOnlyWhatLeftTheTree)
{
    auto trip = userFolder("Trip");
    auto notes = fileIn(trip, "Grüße.txt");
    FileManagerController::setCurrentFileManagerDirectory(trip);

    // deleted holds the name only when the item left both tree and disk; a missing name gives
    // nullopt.
    EXPECT_EQ(WebFolder::deleteItem("nothing.txt").deleted, std::nullopt);
    EXPECT_EQ(WebFolder::deleteItem("Grüße.txt").deleted, "Grüße.txt");
    EXPECT_FALSE(FileSystem::exists(notes->path()));
    EXPECT_TRUE(trip->subelements().empty());

    FileManagerController::setCurrentFileManagerDirectory(root);
    // A fixed folder at the root is refused and stays listed and on disk.
    EXPECT_EQ(WebFolder::deleteItem("Pictures").deleted, std::nullopt);
    EXPECT_TRUE(lists(root, "Pictures"));
    EXPECT_TRUE(FileSystem::isDirectory(inVault("Pictures")));
}

TEST_F(WebFolderTest, uploadPlacementTable)
{
    auto holiday = FileManager::createSubdirectoryForDirectory(pictures(), "Holiday");
    auto projects = userFolder("Projects");
    auto videos = FileManager::getDefaultDirectoryForFileType(FileTypeVideo);
    struct Case {
        const char* label;
        std::shared_ptr<Directory> current;
        const char* sentName;
        const char* expectedFolder; // relative to the vault
        const char* expectedName;
    };
    // Each case stores its label as content, then checks the stored bytes, the temporary file's
    // removal and that the destination became current. Fixed folders admit only their own kind,
    // user folders take anything, and Adobe Acrobat and Misc. are created at the root on first
    // use. The clash case follows the path case, which already stored x.jpg in Projects, hence
    // x_2.jpg.
    const Case cases[] = {
        { "a PDF at the root goes to its fixed folder", root, "manual.pdf", "Adobe Acrobat", "manual.pdf" },
        { "a picture stays in a user folder below Pictures", holiday, "sunset.png", "Pictures/Holiday", "sunset.png" },
        { "a PDF may not stay below Pictures", holiday, "guide.pdf", "Adobe Acrobat", "guide.pdf" },
        { "a picture in Pictures itself", pictures(), "photo.jpg", "Pictures", "photo.jpg" },
        { "a picture sent to Videos", videos, "still.jpg", "Pictures", "still.jpg" },
        { "anything stays in a user folder", projects, "plan.pdf", "Projects", "plan.pdf" },
        { "a file of no known kind at the root", root, "README", "Misc.", "README" },
        { "a path keeps its last element", projects, "../../x.jpg", "Projects", "x.jpg" },
        { "a clash is renamed", projects, "a/b/x.jpg", "Projects", "x_2.jpg" },
    };
    for (const auto& c : cases) {
        FileManagerController::setCurrentFileManagerDirectory(c.current);
        auto temporary = uploadedFile(c.label);
        auto result = WebFolder::storeUpload(c.sentName, temporary);
        ASSERT_EQ(result.storedName, c.expectedName) << c.label << ": " << result.error;
        std::string stored = inVault(std::string(c.expectedFolder) + "/" + c.expectedName);
        EXPECT_EQ(FileSystem::readTextFile(stored), c.label) << c.label;
        EXPECT_FALSE(FileSystem::exists(temporary)) << c.label;
        ASSERT_TRUE(current()) << c.label;
        EXPECT_EQ(current()->path(), inVault(c.expectedFolder)) << c.label;
        EXPECT_TRUE(lists(current(), c.expectedName)) << c.label;
    }
    // The on-demand folders were created and keep their place at the end of the root.
    EXPECT_EQ(namesOf(root), (std::vector<std::string> { "Pictures", "Videos", "Audio", "Text", "Projects",
                                 "Adobe Acrobat", "Misc." }));
}

TEST_F(WebFolderTest, uploadGetsItsThumbnailAndTheFolderItsPreferences)
{
    auto temporary = uploadedFile(pngBytes());
    FileManagerController::setCurrentFileManagerDirectory(pictures());
    ASSERT_EQ(WebFolder::storeUpload("sky.png", temporary).storedName, "sky.png");
    // The destination's preferences file exists as soon as storeUpload returns.
    EXPECT_TRUE(FileSystem::exists(preferencesIn(pictures()->path())));
    // The thumbnail comes from its own queue, after the tree step.
    ASSERT_TRUE(RunLoop::runUntil([] { return ThumbnailQueue::pendingCount() == 0; }, 20));
    // The thumbnail must decode as an image, not merely exist.
    EXPECT_FALSE(QImage(QString::fromStdString(thumbnailIn(pictures()->path(), "sky.png"))).isNull());
}

TEST_F(WebFolderTest, refusedUploadNamesStoreNothing)
{
    auto projects = userFolder("Projects");
    // Refused are empty and dot names, a trailing slash or "..", control characters, a non-UTF-8
    // byte, and names ending in .duration_property or .dirpref. Also refused are "_thumbs",
    // FileManager's thumbnail folder and preferences file names, and a leading dot.
    const std::string refused[] = {
        "",
        ".",
        "..",
        "folder/",
        "a/..",
        "line\nbreak.jpg",
        "tab\t.txt",
        "latin1\xe9.txt",
        "v.duration_property",
        "x.dirpref",
        "_thumbs",
        FileManager::thumbnailsFolderName(),
        FileManager::directoryPreferencesFileName(),
        ".text.txt",
    };
    for (const auto& name : refused) {
        FileManagerController::setCurrentFileManagerDirectory(projects);
        auto temporary = uploadedFile();
        auto result = WebFolder::storeUpload(name, temporary);
        EXPECT_EQ(result.storedName, std::nullopt) << name;
        EXPECT_FALSE(result.error.empty()) << name;
        // A refused upload still removes its temporary file and leaves the current folder
        // unchanged.
        EXPECT_FALSE(FileSystem::exists(temporary)) << name;
        EXPECT_EQ(current(), projects) << name;
    }
    // Checked in the tree and on disk alike.
    EXPECT_TRUE(projects->subelements().empty());
    EXPECT_EQ(FileSystem::listDirectory(projects->path()), std::vector<std::string> {});
}

TEST_F(WebFolderTest, anUploadWhoseFileVanishedIsAnError)
{
    FileManagerController::setCurrentFileManagerDirectory(pictures());
    // The temporary path never existed: no name comes back and nothing is listed.
    auto result = WebFolder::storeUpload("gone.jpg", FileSystem::join(home(), "no-such-upload"));
    EXPECT_EQ(result.storedName, std::nullopt);
    EXPECT_FALSE(lists(pictures(), "gone.jpg"));
}
