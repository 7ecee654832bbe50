/*
 * Exercises the vault store's moving, renaming, copying, creating, placing and deleting of files
 * and folders, and checks both the disk under the vault and the in-memory tree of directories and
 * files the store keeps. Each test starts from the fixture's fresh home and fresh root tree. The
 * helper below writes a file together with its derived files, so tests can see whether thumbnails
 * and video duration files follow the entity. Expectations cover generated names, the order of
 * children in a folder, and that a refused operation leaves both tree and disk unchanged.
 */
#include "tests/Classes/Common/VaultTestFixture.h"

#include "Classes/Common/Utils.h"
#include "platform/core/LocalizedStrings.h"

namespace {

// Holds the root directory fetched after the base fixture has reset the store, so each test works
// on the root tree of a freshly started vault.
class VaultOperations : public VaultTest {
protected:
    void SetUp() override
    {
        VaultTest::SetUp();
        // The order matters: the base setup first points Paths at the temporary home and removes
        // the store's earlier state, so this root belongs to this test's vault.
        root = FileManager::getRootDirectory();
        ASSERT_TRUE(root);
    }

    // A file with a thumbnail (and, for a video, a duration file) as the store keeps them.
    std::shared_ptr<File> fileWithDerivedFiles(const std::shared_ptr<Directory>& folder, const std::string& name)
    {
        // The thumbnail goes in the folder's thumbnails subfolder under the file's own name, which
        // is where the moves and renames below look for it.
        auto file = fileIn(folder, name, "content of " + name);
        writeFile(thumbnailIn(folder->path(), name), "thumbnail of " + name);
        // fileIn sets the type from the extension, so only names like clip.avi get a duration of 7
        // written through the store; tests read it back to prove the duration file travelled with
        // the video.
        if (file->type() == FileTypeVideo) {
            file->setDuration(7);
            FileManager::saveDurationPropertyForVideo(file);
        }
        return file;
    }

    // Gives an empty optional when the file can't be read, so comparing it with a string also
    // fails for a missing file.
    static std::optional<std::string> contentOf(const std::string& path) { return FileSystem::readTextFile(path); }

    std::shared_ptr<Directory> root;
};

// To already holds IMG_0.jpg, so the first move takes IMG_0_2.jpg and the second, with that name
// now taken, IMG_0_3.jpg; the numbering starts at 2 and goes before the extension.
TEST_F(VaultOperations, moveTakesTheNextFreeNameAndItsDerivedFiles)
{
    auto from = userFolder("From");
    auto to = userFolder("To");
    fileWithDerivedFiles(to, "IMG_0.jpg");

    auto first = fileWithDerivedFiles(from, "IMG_0.jpg");
    ASSERT_TRUE(FileManager::moveEntity(first, to));
    EXPECT_EQ(first->name(), "IMG_0_2.jpg");
    EXPECT_EQ(first->path(), FileSystem::join(to->path(), "IMG_0_2.jpg"));
    // The moved entity object itself is updated, and it ends up as the last child of the target.
    EXPECT_EQ(first->parentDirectory(), to);
    EXPECT_EQ(contentOf(first->path()), "content of IMG_0.jpg");
    EXPECT_EQ(contentOf(thumbnailIn(to->path(), "IMG_0_2.jpg")), "thumbnail of IMG_0.jpg");
    EXPECT_FALSE(FileSystem::exists(thumbnailIn(from->path(), "IMG_0.jpg")));
    EXPECT_TRUE(from->subelements().empty());
    EXPECT_EQ(to->subelements().back(), first);

    auto second = fileWithDerivedFiles(from, "IMG_0.jpg");
    ASSERT_TRUE(FileManager::moveEntity(second, to));
    EXPECT_EQ(second->name(), "IMG_0_3.jpg");

    fileWithDerivedFiles(to, "clip.avi");
    auto video = fileWithDerivedFiles(from, "clip.avi");
    ASSERT_TRUE(FileManager::moveEntity(video, to));
    EXPECT_EQ(video->name(), "clip_2.avi");
    // The duration file is named after the video, so it must be renamed to the video's new name as
    // well as moved.
    EXPECT_TRUE(FileSystem::exists(FileSystem::join(to->path(), "clip_2.avi.duration_property")));
    EXPECT_FALSE(FileSystem::exists(FileSystem::join(from->path(), "clip.avi.duration_property")));
    EXPECT_TRUE(FileSystem::exists(thumbnailIn(to->path(), "clip_2.avi")));
    // Clearing the duration in memory first makes the load prove the value came from the moved
    // duration file rather than from the object.
    video->setDuration(0);
    EXPECT_TRUE(FileManager::loadDurationPropertyForVideo(video));
    EXPECT_EQ(video->duration(), 7);
    // The file already there keeps everything of its own.
    EXPECT_EQ(contentOf(FileSystem::join(to->path(), "clip.avi")), "content of clip.avi");
    // New arrivals are appended in move order, after the entries that were already there.
    EXPECT_EQ(namesOf(to), (std::vector<std::string> { "IMG_0.jpg", "IMG_0_2.jpg", "IMG_0_3.jpg", "clip.avi", "clip_2.avi" }));
}

// A folder's cover thumbnail sits inside the folder itself under the folder's name, so a move that
// renames the folder to Trip_2 must rename the cover too.
TEST_F(VaultOperations, movedFolderKeepsItsCoverAndItsChildrenFollow)
{
    auto to = userFolder("To");
    FileManager::createSubdirectoryForDirectory(to, "Trip");
    fileIn(to, "notes");
    auto trip = userFolder("Trip");
    auto inner = FileManager::createSubdirectoryForDirectory(trip, "Day 1");
    auto photo = fileIn(inner, "photo.jpg");
    writeFile(thumbnailIn(trip->path(), "Trip"), "cover");

    ASSERT_TRUE(FileManager::moveEntity(trip, to));
    EXPECT_EQ(trip->name(), "Trip_2");
    // The photo two levels down reports the new path even though only the top folder was moved.
    EXPECT_EQ(photo->path(), FileSystem::join(to->path(), "Trip_2/Day 1/photo.jpg"));
    EXPECT_TRUE(FileSystem::exists(photo->path()));
    EXPECT_EQ(contentOf(thumbnailIn(trip->path(), "Trip_2")), "cover");
    EXPECT_TRUE(FileManager::haveThubnailDirectory(trip));
    // Trip was a top-level folder; after the move the root lists it under neither the old name nor
    // the new one.
    EXPECT_FALSE(lists(root, "Trip_2") || lists(root, "Trip"));

    auto notes = fileIn(userFolder("Other"), "notes");
    // A name without extension takes the suffix at its end: notes becomes notes_2.
    ASSERT_TRUE(FileManager::moveEntity(notes, to));
    EXPECT_EQ(notes->name(), "notes_2");
}

TEST_F(VaultOperations, moveIntoItsOwnFolderRenamesItAndListsItOnceAtTheEnd)
{
    // Moving a file into its own folder still picks a free name, since its current name counts as
    // taken; the entry is removed and appended once, so b.txt now comes first.
    auto trip = userFolder("Trip");
    auto a = fileIn(trip, "a.txt");
    fileIn(trip, "b.txt");
    ASSERT_TRUE(FileManager::moveEntity(a, trip));
    EXPECT_EQ(namesOf(trip), (std::vector<std::string> { "b.txt", "a_2.txt" }));
    EXPECT_TRUE(FileSystem::exists(FileSystem::join(trip->path(), "a_2.txt")));
    EXPECT_FALSE(FileSystem::exists(FileSystem::join(trip->path(), "a.txt")));
}

TEST_F(VaultOperations, moveRefusesImpossibleTargetsWithoutChangingAnything)
{
    auto trip = userFolder("Trip");
    auto inner = FileManager::createSubdirectoryForDirectory(trip, "Inner");
    // Moving a folder into itself or into one of its descendants, and a null source or target, are
    // all refused.
    EXPECT_FALSE(FileManager::moveEntity(trip, trip));
    EXPECT_FALSE(FileManager::moveEntity(trip, inner));
    EXPECT_FALSE(FileManager::moveEntity(nullptr, trip));
    EXPECT_FALSE(FileManager::moveEntity(trip, nullptr));
    EXPECT_EQ(trip->parentDirectory(), root);
    EXPECT_TRUE(FileSystem::isDirectory(inVault("Trip/Inner")));

    // A file that vanished from disk stays where the tree had it.
    auto ghost = fileIn(trip, "ghost.txt");
    FileSystem::removeItem(ghost->path());
    // The source is missing on disk, so the move fails and the entity keeps both its parent and
    // its place in the list.
    EXPECT_FALSE(FileManager::moveEntity(ghost, inner));
    EXPECT_EQ(ghost->parentDirectory(), trip);
    EXPECT_TRUE(lists(trip, "ghost.txt"));
}

TEST_F(VaultOperations, neitherMoveNorRenameReplacesAFile)
{
    auto trip = userFolder("Trip");
    auto a = fileIn(trip, "a.txt", "A");
    fileIn(trip, "b.txt", "B");
    // Moving by path onto an existing file fails; renameEntity takes the name without extension
    // and keeps .txt, so "b" means b.txt, which exists.
    EXPECT_FALSE(FileManager::moveItemFromPath(a->path(), FileSystem::join(trip->path(), "b.txt")));
    EXPECT_FALSE(FileManager::renameEntity(a, "b"));
    EXPECT_EQ(a->name(), "a.txt");
    EXPECT_EQ(contentOf(FileSystem::join(trip->path(), "a.txt")), "A");
    EXPECT_EQ(contentOf(FileSystem::join(trip->path(), "b.txt")), "B");
    // Also not a file that is on disk but not in the tree.
    writeFile(FileSystem::join(trip->path(), "c.txt"), "C");
    // c.txt is on disk but not in the tree, so the clash check has to look at the disk, not only
    // at the folder's children.
    EXPECT_FALSE(FileManager::renameEntity(a, "c"));
    EXPECT_EQ(contentOf(FileSystem::join(trip->path(), "c.txt")), "C");
}

TEST_F(VaultOperations, generatedNamesSkipEveryTakenPrefix)
{
    auto trip = userFolder("Trip");
    // An empty folder yields the type's prefix with 0; FileTypeWord has no prefix of its own and
    // falls back to the generic one.
    EXPECT_EQ(Utils::generateNameForFileType(FileTypeText, trip), "text_0");
    EXPECT_EQ(Utils::generateNameForFileType(FileTypeVideo, trip), "video_0");
    EXPECT_EQ(Utils::generateNameForFileType(FileTypeWord, trip), "file_0");
    fileIn(trip, "IMG_0.jpg");
    fileIn(trip, "IMG_10.jpg");
    fileIn(trip, "img_2.jpg");
    // IMG_0 is taken outright, IMG_1 is skipped because IMG_10.jpg begins with it, and img_2.jpg
    // does not block IMG_2 because the comparison is case-sensitive.
    EXPECT_EQ(Utils::generateNameForFileType(FileTypePicture, trip), "IMG_2");

    fileIn(trip, "notes");
    fileIn(trip, "notes_2");
    // notes and notes_2 are taken, so the next number is 3; an empty extension adds no dot, while
    // "jpg" is appended after the suffix.
    EXPECT_EQ(Utils::generateNewNameForFileWithName("notes", "", trip), "notes_3");
    EXPECT_EQ(Utils::generateNewNameForFileWithName("IMG_0", "jpg", trip), "IMG_0_2.jpg");
}

TEST_F(VaultOperations, displayNameOfAFixedFolderCollidesWithIt)
{
    // A strings file in a temporary resources folder maps the Pictures folder's key to Photos;
    // after the reload, the display name counts as taken by the fixed Pictures folder.
    QTemporaryDir resources;
    FileSystem::createDirectory(resources.path().toStdString() + "/strings");
    writeFile(resources.path().toStdString() + "/strings/test.strings", "\"PicturesFolder\" = \"Photos\";\n");
    Paths::setResourcesDirectory(resources.path().toStdString());
    LocalizedStrings::reload();

    EXPECT_EQ(Utils::localizeName("Pictures"), "Photos");
    EXPECT_EQ(Utils::localizeName("MS Word"), "MS Word");
    EXPECT_TRUE(Utils::isExistFileWithName("Photos", root));
    EXPECT_TRUE(Utils::isExistFileWithName("Pictures", root));
    // Only the exact spelling matches: pictures in lower case is free.
    EXPECT_FALSE(Utils::isExistFileWithName("pictures", root));
    // Creating a folder named by the display name is refused, as it would clash with the fixed
    // folder.
    EXPECT_EQ(FileManager::createSubdirectoryForDirectory(root, "Photos"), nullptr);

    // Resets the resources folder and reloads, so later tests see the default strings again.
    Paths::setResourcesDirectory("");
    LocalizedStrings::reload();
}

// Renaming keeps the old extension, and renaming to the current name succeeds without changing
// anything.
TEST_F(VaultOperations, renameKeepsTheExtensionAndMovesDerivedFiles)
{
    auto trip = userFolder("Trip");
    auto text = fileIn(trip, "a.txt");
    ASSERT_TRUE(FileManager::renameEntity(text, "b"));
    EXPECT_EQ(text->name(), "b.txt");
    EXPECT_TRUE(FileSystem::exists(FileSystem::join(trip->path(), "b.txt")));
    ASSERT_TRUE(FileManager::renameEntity(text, "b"));
    EXPECT_EQ(text->name(), "b.txt");

    auto video = fileWithDerivedFiles(trip, "clip.avi");
    // The duration file and the thumbnail are renamed along with the video, and the thumbnail
    // keeps its content.
    ASSERT_TRUE(FileManager::renameEntity(video, "holiday"));
    EXPECT_EQ(video->name(), "holiday.avi");
    EXPECT_TRUE(FileSystem::exists(FileSystem::join(trip->path(), "holiday.avi.duration_property")));
    EXPECT_EQ(contentOf(thumbnailIn(trip->path(), "holiday.avi")), "thumbnail of clip.avi");

    // A name without extension takes the kind of the one it gets.
    auto notes = fileIn(trip, "notes");
    // When the old name has no extension, the given name is used whole and the type is worked out
    // again from its extension.
    ASSERT_TRUE(FileManager::renameEntity(notes, "notes.txt"));
    EXPECT_EQ(notes->type(), FileTypeText);

    // A folder's name has no extension: the text after a dot is part of the name.
    auto release = FileManager::createSubdirectoryForDirectory(trip, "v1.2");
    // Renaming v1.2 to v1 gives exactly v1: for a folder nothing after the dot is kept as an
    // extension.
    ASSERT_TRUE(FileManager::renameEntity(release, "v1"));
    EXPECT_EQ(release->name(), "v1");
    EXPECT_TRUE(FileSystem::isDirectory(FileSystem::join(trip->path(), "v1")));
    ASSERT_TRUE(FileManager::renameEntity(release, "v1"));
    EXPECT_EQ(release->name(), "v1");
    writeFile(thumbnailIn(release->path(), "v1"), "cover");
    auto inner = fileIn(release, "inner.txt");
    // Renaming a folder moves its cover, which lives inside it under its name, and updates the
    // paths of its children.
    ASSERT_TRUE(FileManager::renameEntity(release, "final"));
    EXPECT_EQ(release->name(), "final");
    EXPECT_EQ(inner->path(), FileSystem::join(trip->path(), "final/inner.txt"));
    EXPECT_EQ(contentOf(thumbnailIn(release->path(), "final")), "cover");
}

TEST_F(VaultOperations, refusesNamesThatLeaveTheFolderOrClashWithTheStore)
{
    // Covers empty and dot names, path separators and parent steps, an embedded NUL, the store's
    // own preferences and thumbnails names, and names shaped like its hidden or derived files.
    const std::string refused[] = { "", ".", "..", "a/b", "../../escape", std::string("a\0b", 3),
        FileManager::directoryPreferencesFileName(), FileManager::thumbnailsFolderName(), "_thumbs", ".text.txt",
        "_hideas.plist", "_hidden_vault_quelvarin.plist", "notes.dirpref", "clip.avi.duration_property" };
    auto trip = userFolder("Trip");
    auto file = fileIn(trip, "file");
    auto folder = FileManager::createSubdirectoryForDirectory(trip, "folder");
    for (const auto& name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FileManager::isValidEntityName(name));
        EXPECT_EQ(FileManager::createSubdirectoryForDirectory(trip, name), nullptr);
        if (!name.empty()) { // no name asks for a generated one
            // createEmptyFileWithType is tried only with non-empty names, because an empty one
            // makes it generate a name.
            EXPECT_EQ(FileManager::createEmptyFileWithType(FileTypeOther, trip, name), nullptr);
        }
        EXPECT_FALSE(FileManager::renameEntity(file, name));
        EXPECT_FALSE(FileManager::renameEntity(folder, name));
    }
    EXPECT_EQ(namesOf(trip), (std::vector<std::string> { "file", "folder" }));
    // Tree and disk both still hold only the two originals, so no refused name created or renamed
    // anything.
    EXPECT_EQ(FileSystem::listDirectory(trip->path()), (std::vector<std::string> { "file", "folder" }));
    // The parent-step name left nothing in the home outside the vault.
    EXPECT_FALSE(FileSystem::exists(home() + "/escape"));

    // An entity carrying such a name (an upload, say) is not moved into the vault.
    auto upload = std::make_shared<File>();
    // The name has the shape of a preferences file for the fixed device identifier, so the move is
    // refused and the source stays in the home.
    upload->setName("FolderPreferences" + std::string(deviceId) + ".dirpref");
    upload->setPath(home() + "/upload");
    writeFile(upload->path());
    EXPECT_FALSE(FileManager::moveEntity(upload, trip));
    EXPECT_TRUE(FileSystem::exists(home() + "/upload"));
}

TEST_F(VaultOperations, deleteAnswersWhetherTheItemIsGone)
{
    for (const char* name : { "Pictures", "Videos" })
        EXPECT_FALSE(FileManager::deleteEntity(root->getSubdirectoryWithName(name))) << name;
    EXPECT_FALSE(FileManager::deleteEntity(root));
    EXPECT_FALSE(FileManager::deleteEntity(nullptr));
    EXPECT_TRUE(FileSystem::isDirectory(inVault("Pictures")));
    EXPECT_TRUE(FileSystem::isDirectory(vault()));

    auto trip = userFolder("Trip");
    auto video = fileWithDerivedFiles(trip, "clip.avi");
    // Deleting a video also removes its duration file and its thumbnail, and drops it from the
    // tree.
    ASSERT_TRUE(FileManager::deleteEntity(video));
    EXPECT_FALSE(FileSystem::exists(FileSystem::join(trip->path(), "clip.avi")));
    EXPECT_FALSE(FileSystem::exists(FileSystem::join(trip->path(), "clip.avi.duration_property")));
    EXPECT_FALSE(FileSystem::exists(thumbnailIn(trip->path(), "clip.avi")));
    EXPECT_FALSE(lists(trip, "clip.avi"));

    // Already gone from disk: gone.
    auto ghost = fileIn(trip, "ghost.txt");
    FileSystem::removeItem(ghost->path());
    // A file already missing on disk counts as deleted, so the answer is true and the tree no
    // longer lists it.
    EXPECT_TRUE(FileManager::deleteEntity(ghost));
    EXPECT_FALSE(lists(trip, "ghost.txt"));

    fileIn(FileManager::createSubdirectoryForDirectory(trip, "Inner"), "deep.txt");
    // A folder is deleted with everything below it, down to nested folders and their files.
    ASSERT_TRUE(FileManager::deleteEntity(trip));
    EXPECT_FALSE(FileSystem::exists(inVault("Trip")));
    EXPECT_FALSE(lists(root, "Trip"));
}

TEST_F(VaultOperations, newFoldersKeepTheOnDemandFoldersAtTheEnd)
{
    ASSERT_TRUE(FileManager::createDefaultDirectoryForFileType(FileTypeWord));
    ASSERT_TRUE(FileManager::createDefaultDirectoryForFileType(FileTypePowerPoint));
    ASSERT_TRUE(userFolder("Trip"));
    // Creating MS Excel by name makes it the fixed folder: it can't be deleted or renamed, and
    // asking for the Excel default folder returns this same entity.
    auto excel = FileManager::createSubdirectoryForDirectory(root, "MS Excel");
    ASSERT_TRUE(excel);
    EXPECT_FALSE(excel->canDelete());
    EXPECT_FALSE(excel->canRename());
    EXPECT_EQ(FileManager::createDefaultDirectoryForFileType(FileTypeExcel), excel);
    // The folder preferences type has no default folder.
    EXPECT_EQ(FileManager::createDefaultDirectoryForFileType(FileTypeFolderPreferences), nullptr);
    ASSERT_TRUE(userFolder("Later"));
    // Excel was created after PowerPoint yet comes before it, so the on-demand folders keep a
    // fixed order at the end; user folders go after the four standard ones and before them.
    EXPECT_EQ(namesOf(root),
        (std::vector<std::string> { "Pictures", "Videos", "Audio", "Text", "Trip", "Later", "MS Word", "MS Excel",
            "MS PowerPoint" }));

    // A second entity for one folder would break the tree.
    EXPECT_EQ(userFolder("Trip"), nullptr);
    auto trip = root->getSubdirectoryWithName("Trip");
    auto nested = FileManager::createSubdirectoryForDirectory(trip, "Misc.");
    ASSERT_TRUE(nested);
    // Inside a user folder no such ordering applies: the new folder A is appended after Misc.
    auto later = FileManager::createSubdirectoryForDirectory(trip, "A");
    EXPECT_EQ(later, trip->subelements().back());
}

TEST_F(VaultOperations, emptyFileNeverReplacesOne)
{
    auto trip = userFolder("Trip");
    // With no name given, a generated name gets the type's extension: text_0.txt; a given name
    // gets it too.
    auto first = FileManager::createEmptyFileWithType(FileTypeText, trip);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name(), "text_0.txt");
    EXPECT_EQ(first->type(), FileTypeText);
    EXPECT_EQ(contentOf(first->path()), "");
    auto named = FileManager::createEmptyFileWithType(FileTypeText, trip, "diary");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name(), "diary.txt");

    writeFile(FileSystem::join(trip->path(), "kept.txt"), "precious");
    // kept.txt exists only on disk and diary.txt is already in the tree; both are refused and the
    // disk file keeps its content.
    EXPECT_EQ(FileManager::createEmptyFileWithType(FileTypeText, trip, "kept"), nullptr);
    EXPECT_EQ(FileManager::createEmptyFileWithType(FileTypeText, trip, "diary"), nullptr);
    EXPECT_EQ(contentOf(FileSystem::join(trip->path(), "kept.txt")), "precious");
    EXPECT_EQ(namesOf(trip), (std::vector<std::string> { "text_0.txt", "diary.txt" }));
}

TEST_F(VaultOperations, copyListsTheCopyWithoutReplacingAnything)
{
    auto from = userFolder("From");
    auto to = userFolder("To");
    auto a = fileIn(from, "a.txt", "A");
    // The copy is written to disk and listed in the target as a new entity whose parent is the
    // target.
    ASSERT_TRUE(FileManager::copyEntity(a, to));
    EXPECT_EQ(contentOf(FileSystem::join(to->path(), "a.txt")), "A");
    ASSERT_TRUE(to->getSubfileWithName("a.txt"));
    EXPECT_EQ(to->getSubfileWithName("a.txt")->parentDirectory(), to);
    // A second copy would need a.txt again, which is taken, so it fails rather than replacing the
    // first copy.
    EXPECT_FALSE(FileManager::copyEntity(a, to));

    fileIn(FileManager::createSubdirectoryForDirectory(from, "Inner"), "b.txt");
    // Copying a folder also lists its contents in the new folder.
    ASSERT_TRUE(FileManager::copyEntity(from->getSubdirectoryWithName("Inner"), to));
    auto copied = to->getSubdirectoryWithName("Inner");
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->parentDirectory(), to);
    EXPECT_EQ(namesOf(copied), (std::vector<std::string> { "b.txt" }));
}

TEST_F(VaultOperations, placementKeepsFixedFoldersToTheirKind)
{
    auto pictures = root->getSubdirectoryWithName("Pictures");
    auto videos = root->getSubdirectoryWithName("Videos");
    auto album = FileManager::createSubdirectoryForDirectory(pictures, "Album");
    auto trip = userFolder("Trip");
    auto deep = FileManager::createSubdirectoryForDirectory(trip, "Deep");
    auto misc = FileManager::createDefaultDirectoryForFileType(FileTypeOther);

    auto source = userFolder("Source");
    // The upper-case extension still counts as a picture, as the cases below show.
    auto picture = fileIn(source, "photo.JPG");
    auto archive = fileIn(source, "data.zip");
    auto onlyPictures = FileManager::createSubdirectoryForDirectory(source, "Only pictures");
    fileIn(FileManager::createSubdirectoryForDirectory(onlyPictures, "Nested"), "b.png");
    fileIn(onlyPictures, "a.jpg");
    auto empty = FileManager::createSubdirectoryForDirectory(source, "Only folders");
    FileManager::createSubdirectoryForDirectory(empty, "Nothing");
    auto mixed = FileManager::createSubdirectoryForDirectory(source, "Mixed");
    fileIn(mixed, "a.jpg");
    fileIn(mixed, "b.txt");

    const struct {
        const char* label;
        std::shared_ptr<BaseEntity> entity;
        std::shared_ptr<Directory> target;
        bool allowed;
    } cases[] = {
        { "picture into Pictures", picture, pictures, true },
        { "picture below Pictures", picture, album, true },
        { "picture into Videos", picture, videos, false },
        { "picture into the root", picture, root, false },
        { "picture into a user folder", picture, trip, true },
        { "picture below a user folder", picture, deep, true },
        { "other kind into Misc.", archive, misc, true },
        { "other kind into Pictures", archive, pictures, false },
        { "pictures folder into Pictures", onlyPictures, pictures, true },
        { "pictures folder into Videos", onlyPictures, videos, false },
        { "pictures folder into the root", onlyPictures, root, false },
        { "folder of folders anywhere", empty, videos, true },
        { "folder of folders into the root", empty, root, true },
        { "mixed folder into Pictures", mixed, pictures, false },
        { "mixed folder into the root", mixed, root, false },
        { "mixed folder into a user folder", mixed, trip, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileManager::checkEntity(c.entity, c.target), c.allowed) << c.label;
}

TEST_F(VaultOperations, topLevelFolderLookupStopsAtDetachedFolders)
{
    auto trip = userFolder("Trip");
    auto deep = FileManager::createSubdirectoryForDirectory(FileManager::createSubdirectoryForDirectory(trip, "A"), "B");
    // The lookup returns the top-level folder that contains a directory, and the root for the root
    // itself.
    EXPECT_EQ(FileManager::findRootParentForDirectory(root), root);
    EXPECT_EQ(FileManager::findRootParentForDirectory(trip), trip);
    EXPECT_EQ(FileManager::findRootParentForDirectory(deep), trip);

    // A folder named like the root is not the root.
    auto impostor = FileManager::createSubdirectoryForDirectory(trip, "Quelvarin");
    // A folder named Quelvarin below Trip still resolves to Trip and is not static: the lookup
    // does not go by name.
    EXPECT_EQ(FileManager::findRootParentForDirectory(impostor), trip);
    EXPECT_FALSE(FileManager::isDirectoryStatic(impostor));

    auto detached = std::make_shared<Directory>();
    detached->setName("Pictures");
    // A folder outside the tree has no top-level parent, even though it is named like a fixed
    // folder, and nothing may be placed into it.
    EXPECT_EQ(FileManager::findRootParentForDirectory(detached), nullptr);
    EXPECT_FALSE(FileManager::checkEntity(fileIn(trip, "a.jpg"), detached));
}

TEST_F(VaultOperations, walksListEveryDescendantFoldersAfterTheirContents)
{
    auto trip = userFolder("Trip");
    auto inner = FileManager::createSubdirectoryForDirectory(trip, "Inner");
    fileIn(inner, "a.jpg");
    fileIn(trip, "b.txt");
    std::vector<std::string> names;
    for (const auto& entity : FileManager::walkOfTreeWithCollectingEntities(trip))
        names.push_back(entity->name());
    // Each folder comes after its own contents and children keep their list order; the starting
    // folder itself is not included.
    EXPECT_EQ(names, (std::vector<std::string> { "a.jpg", "Inner", "b.txt" }));
    // Only the types of files are collected, not those of folders.
    EXPECT_EQ(FileManager::walkOfTreeWithCollectingTypesFromDirectory(trip), (std::set<int> { FileTypePicture, FileTypeText }));
    EXPECT_EQ(FileManager::filesForType(FileTypeText, trip).size(), 1u);
}

}
