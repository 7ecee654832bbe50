/*
 * Tests how FileManager loads the vault from disk into a tree of Directory and File objects and
 * writes back to it. The VaultLoad fixture lays out files by hand, often with keyed-archive
 * preference or duration files built by archiveOf, then calls getRootDirectory. That call loads
 * once and returns the same root until reload() drops the FileManager and forces a fresh read.
 * Checks cover the fixed first-start layout, which entries a load lists, skips or deletes, and
 * preferences surviving a relaunch or bad input. They also cover protected and atomic writes, icon
 * fallbacks, calls from a background thread, and keeping vault names out of the log.
 */
#include "tests/Classes/Common/VaultTestFixture.h"
#include "tests/support/MediaFixtures.h"

#include "Classes/Common/ThumbnailQueue.h"
#include "Classes/Common/Utils.h"
#include "platform/core/KeyedArchive.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"

#include <QProcess>
#include <cerrno>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class VaultLoad : public VaultTest {
protected:
    static Value::Data archiveOf(const std::vector<std::pair<std::string, Value>>& entries)
    {
        // Encodes each key–value pair in order and returns the finished archive bytes, in the
        // format the load reads for folder preferences and durations.
        KeyedArchiver archiver;
        for (const auto& [key, value] : entries)
            archiver.encode(key, value);
        return archiver.finish();
    }

    static void writeBytes(const std::string& path, const Value::Data& bytes)
    {
        FileSystem::createDirectory(FileSystem::deletingLastPathComponent(path));
        // An ASSERT inside a void helper ends only the helper on failure; the calling test carries
        // on.
        ASSERT_TRUE(FileSystem::writeAtomically(path, bytes));
    }

    static void writePicture(const std::string& path, QColor colour = Qt::green)
    {
        FileSystem::createDirectory(FileSystem::deletingLastPathComponent(path));
        // A small solid-colour JPEG is enough for a thumbnail whose centre colour can be checked.
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(path), "jpeg"));
    }

    static std::shared_ptr<Directory> reload()
    {
        // Drops the loaded FileManager so the next getRootDirectory reads everything from disk
        // again and returns new objects.
        FileManager::remove();
        return FileManager::getRootDirectory();
    }
};

TEST_F(VaultLoad, firstStartLaysOutTheFixedFolders)
{
    auto root = FileManager::getRootDirectory();
    ASSERT_TRUE(root);
    // The root is loaded once; a second call returns the same object.
    EXPECT_EQ(root, FileManager::getRootDirectory());
    EXPECT_EQ(root->name(), "Quelvarin");
    EXPECT_EQ(root->path(), vault());
    EXPECT_EQ(root->sortOrder(), SortOrderManual);
    EXPECT_FALSE(root->canMove());
    EXPECT_FALSE(root->canDelete());
    EXPECT_TRUE(FileManager::isDirectoryStatic(root));
    // Exactly four fixed folders, in this manual order.
    EXPECT_EQ(namesOf(root), (std::vector<std::string> { "Pictures", "Videos", "Audio", "Text" }));
    EXPECT_TRUE(FileSystem::exists(preferencesIn(vault())));

    for (const char* name : { "Pictures", "Videos", "Audio", "Text" }) {
        SCOPED_TRACE(name);
        auto folder = root->getSubdirectoryWithName(name);
        ASSERT_TRUE(folder);
        EXPECT_TRUE(FileSystem::isDirectory(inVault(name)));
        EXPECT_EQ(folder->parentDirectory(), root);
        EXPECT_FALSE(folder->canDelete());
        EXPECT_FALSE(folder->canRename());
        // Only Pictures and Videos start with small thumbnails and a preferences file of their
        // own; Audio and Text stay in list mode with none.
        bool thumbs = std::string(name) == "Pictures" || std::string(name) == "Videos";
        EXPECT_EQ(folder->currentViewMode(), thumbs ? ViewModeSmallThumbs : ViewModeList);
        EXPECT_EQ(FileSystem::exists(preferencesIn(folder->path())), thumbs);
    }
    // The other file types have no default folder until one is created.
    for (int type : { FileTypePDF, FileTypeWord, FileTypeExcel, FileTypePowerPoint, FileTypeOther })
        EXPECT_EQ(FileManager::getDefaultDirectoryForFileType(type), nullptr) << type;

    // The saved manual order of the root brings the same layout back.
    EXPECT_EQ(namesOf(reload()), (std::vector<std::string> { "Pictures", "Videos", "Audio", "Text" }));
}

TEST_F(VaultLoad, skipsForeignAndDerivedEntriesAndCleansStrayOnes)
{
    // A 40-hex-digit suffix standing for another device's id; that device's preference file and
    // thumbnail folder are ordinary entries here.
    const std::string otherDevice = "ffffffffffffffffffffffffffffffffffffffff";
    writeFile(inVault("Trip/notes.txt"));
    writeFile(inVault("Trip/_thumbs/old.png"));
    writeFile(inVault("Trip/.text.txt"));
    // A write still in progress (or cut short) is not a vault file.
    writeFile(inVault("Trip/.quelvarin-write-Ab12Cd"));
    // The two vault-level plists are kept out of the listing but left on disk, as checked below.
    writeFile(inVault("_hideas.plist"));
    writeFile(inVault("_hidden_vault_quelvarin.plist"));
    writeFile(inVault("Trip/FolderPreferences" + otherDevice + ".dirpref"));
    writeFile(inVault("Trip/_thumbs" + otherDevice + "/notes.txt"));
    // The duration archive says 42, so the clip's length is read from it without decoding the fake
    // video.
    writeBytes(inVault("Trip/clip.avi.duration_property"), archiveOf({ { "Duration", 42 } }));
    writeFile(inVault("Trip/clip.avi"), "never decoded: its duration is known");
    writePicture(inVault("Trip/photo.jpg"));
    writeFile(home() + "/outside/secret.txt");
    // Two symlinks and a FIFO: none of them may be listed or followed.
    ASSERT_EQ(symlink((home() + "/outside").c_str(), inVault("Trip/link-to-folder").c_str()), 0);
    ASSERT_EQ(symlink((home() + "/outside/secret.txt").c_str(), inVault("Trip/link.txt").c_str()), 0);
    ASSERT_EQ(mkfifo(inVault("Trip/pipe.jpg").c_str(), 0600), 0);

    auto trip = FileManager::getRootDirectory()->getSubdirectoryWithName("Trip");
    ASSERT_TRUE(trip);
    // Only these five entries are listed. The links, the pipe, the temporary write file, the
    // duration file and this device's stray helper files all stay out.
    EXPECT_EQ(namesOf(trip),
        (std::vector<std::string> { "FolderPreferences" + otherDevice + ".dirpref", "_thumbs" + otherDevice,
            "clip.avi", "notes.txt", "photo.jpg" }));
    // The other device's preference file is typed as folder preferences yet still shown.
    EXPECT_EQ(trip->getSubfileWithName("FolderPreferences" + otherDevice + ".dirpref")->type(), FileTypeFolderPreferences);
    EXPECT_EQ(trip->getSubfileWithName("clip.avi")->duration(), 42);
    EXPECT_FALSE(lists(FileManager::getRootDirectory(), "_hideas.plist"));
    EXPECT_TRUE(FileSystem::exists(inVault("_hideas.plist")));

    // Stray helper files go; the links and what they point at stay untouched.
    EXPECT_FALSE(FileSystem::exists(inVault("Trip/_thumbs")));
    EXPECT_FALSE(FileSystem::exists(inVault("Trip/.text.txt")));
    // The cleanup deletes stray files themselves and never follows a link to delete its target.
    EXPECT_TRUE(FileSystem::isSymbolicLink(inVault("Trip/link.txt")));
    EXPECT_TRUE(FileSystem::exists(home() + "/outside/secret.txt"));

    // The picture's thumbnail, made after the load on the thumbnail queue: a 100 x 100 PNG.
    ASSERT_TRUE(RunLoop::runUntil([] { return ThumbnailQueue::pendingCount() == 0; }, 60));
    QImage thumbnail(QString::fromStdString(thumbnailIn(trip->path(), "photo.jpg")), "png");
    EXPECT_EQ(thumbnail.size(), QSize(100, 100));
    // Every loaded child links back to its parent, and its path is the parent's path joined with
    // its name.
    for (const auto& child : trip->subelements()) {
        EXPECT_EQ(child->parentDirectory(), trip);
        EXPECT_EQ(child->path(), FileSystem::join(trip->path(), child->name()));
    }
}

TEST_F(VaultLoad, folderPreferencesSurviveARelaunch)
{
    auto trip = userFolder("Trip");
    for (const char* name : { "a.txt", "b.txt", "c.txt" })
        fileIn(trip, name);
    trip->setSortOrder(SortOrderManual);
    trip->setCurrentViewMode(ViewModeLargeThumbs);
    // Reversing the in-memory list makes c, b, a the manual order that is saved.
    std::reverse(trip->subelements().begin(), trip->subelements().end());
    FileManager::saveDirectoryPreferecesForDirectory(trip);
    FileManager::saveDirectoryPreferecesForDirectory(FileManager::getRootDirectory());

    // A standard property-list tool reads the archive.
    QProcess tool;
    // plistutil converts the archive to XML on stdout, so a standard property-list tool must be
    // able to read the file and find the NSKeyedArchiver structure and the keys.
    tool.start("plistutil", { "-i", QString::fromStdString(preferencesIn(trip->path())), "-f", "xml", "-o", "-" });
    // QProcess::waitForFinished takes milliseconds, so this allows ten seconds.
    ASSERT_TRUE(tool.waitForFinished(10000));
    QString xml = QString::fromUtf8(tool.readAllStandardOutput());
    for (const char* text : { "NSKeyedArchiver", "ViewMode", "SortOrder", "FilesManualSort", "c.txt" })
        EXPECT_TRUE(xml.contains(text)) << text << "\n" << xml.toStdString();

    auto reloaded = reload()->getSubdirectoryWithName("Trip");
    ASSERT_TRUE(reloaded);
    // reload gives a new object, so matching settings can only have come from disk.
    EXPECT_NE(reloaded, trip);
    EXPECT_EQ(reloaded->sortOrder(), SortOrderManual);
    EXPECT_EQ(reloaded->currentViewMode(), ViewModeLargeThumbs);
    EXPECT_EQ(namesOf(reloaded), (std::vector<std::string> { "c.txt", "b.txt", "a.txt" }));
}

TEST_F(VaultLoad, manualOrderKeepsWhatItKnowsWhenAFileWasRenamedOutside)
{
    for (const char* name : { "a.txt", "b.txt", "c.txt", "d.txt" })
        writeFile(inVault("Trip/") + name);
    writeBytes(preferencesIn(inVault("Trip")),
        archiveOf({ { "ViewMode", 1 }, { "SortOrder", SortOrderManual },
            { "FilesManualSort", Value::Array { "c.txt", "old-name.txt", "a.txt", "c.txt" } } }));
    auto trip = FileManager::getRootDirectory()->getSubdirectoryWithName("Trip");
    ASSERT_TRUE(trip);
    // Trace: c comes first, old-name.txt is dropped, a follows, and the second c is ignored. The
    // unlisted b and d are then appended after the known names.
    EXPECT_EQ(namesOf(trip), (std::vector<std::string> { "c.txt", "a.txt", "b.txt", "d.txt" }));
    // ViewMode 1 in the archive loads as small thumbnails.
    EXPECT_EQ(trip->currentViewMode(), ViewModeSmallThumbs);
}

TEST_F(VaultLoad, unreadablePreferencesGiveTheDefaults)
{
    const struct {
        const char* label;
        Value::Data bytes;
    } cases[] = {
        { "garbage", Value::Data { 'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e' } },
        { "empty file", Value::Data {} },
        { "wrong types", archiveOf({ { "ViewMode", "two" }, { "SortOrder", Value::Array {} } }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case rewrites the files and then reloads, so every case starts from a fresh load.
        for (const char* name : { "b.txt", "a.txt" })
            writeFile(inVault("Trip/") + name);
        writeBytes(preferencesIn(inVault("Trip")), c.bytes);
        auto trip = reload()->getSubdirectoryWithName("Trip");
        ASSERT_TRUE(trip);
        // Garbage, zero bytes or values of the wrong type all fall back to list mode and
        // date-ascending order.
        EXPECT_EQ(trip->currentViewMode(), ViewModeList);
        EXPECT_EQ(trip->sortOrder(), SortOrderDateAscending);
        EXPECT_EQ(namesOf(trip), (std::vector<std::string> { "a.txt", "b.txt" }));
    }
}

TEST_F(VaultLoad, derivedFilesAreReadOnlyWhenTheyAreRegularFiles)
{
    // A pipe under a preferences or duration file's name would block the load for good; a
    // link could bring in an archive from outside the vault.
    const std::string outsideArchive = home() + "/outside/preferences";
    // The outside archive asks for view mode 2 and sort order 3, so applying it would change both
    // settings.
    writeBytes(outsideArchive, archiveOf({ { "ViewMode", 2 }, { "SortOrder", 3 } }));
    writeFile(inVault("Piped/a.txt"));
    // A FIFO takes Piped's preferences name; opening it for reading would wait for a writer.
    ASSERT_EQ(mkfifo(preferencesIn(inVault("Piped")).c_str(), 0600), 0);
    writeFile(inVault("Linked/a.txt"));
    // Linked's preferences name is a symlink to the archive outside the vault.
    ASSERT_EQ(symlink(outsideArchive.c_str(), preferencesIn(inVault("Linked")).c_str()), 0);

    auto root = FileManager::getRootDirectory();
    ASSERT_TRUE(root);
    for (const char* name : { "Piped", "Linked" }) {
        SCOPED_TRACE(name);
        auto folder = root->getSubdirectoryWithName(name);
        ASSERT_TRUE(folder);
        // Both folders keep the defaults: the pipe was not read and the link was not followed.
        EXPECT_EQ(folder->currentViewMode(), ViewModeList);
        EXPECT_EQ(folder->sortOrder(), SortOrderDateAscending);
        // Neither preferences name shows up in the listing.
        EXPECT_EQ(namesOf(folder), std::vector<std::string> { "a.txt" });
    }
}

TEST_F(VaultLoad, nestedFixedNameFolderIsStaticOnlyUntilTheNextLaunch)
{
    auto trip = userFolder("Trip");
    // A folder given a fixed folder's name, even nested, is undeletable and unrenamable for this
    // session.
    auto nested = FileManager::createSubdirectoryForDirectory(trip, "Videos");
    ASSERT_TRUE(nested);
    EXPECT_FALSE(nested->canDelete());
    EXPECT_FALSE(nested->canRename());

    auto reloaded = reload()->getSubdirectoryWithName("Trip")->getSubdirectoryWithName("Videos");
    ASSERT_TRUE(reloaded);
    // After reload the nested folder can be deleted and renamed, even though isDirectoryStatic
    // still answers true for it.
    EXPECT_TRUE(reloaded->canDelete());
    EXPECT_TRUE(reloaded->canRename());
    EXPECT_TRUE(FileManager::isDirectoryStatic(reloaded));
}

TEST_F(VaultLoad, protectedWriteFollowsTheSettingAtWriteTime)
{
    const std::string path = home() + "/written";
    // An empty path is refused.
    EXPECT_FALSE(FileManager::writeData(Value::Data { 1, 2, 3 }, ""));

    EXPECT_TRUE(FileManager::writeData(Value::Data { 1 }, path));
    // Each write's protection class follows the encryption setting at that moment; files already
    // written keep theirs when the setting changes.
    EXPECT_EQ(FileSystem::protectionOf(path), FileSystem::Protection::None);

    TouchSequenceHelper::setIsEncrypted(true);
    EXPECT_TRUE(FileManager::writeData(Value::Data { 2 }, path + "2"));
    EXPECT_EQ(FileSystem::protectionOf(path + "2"), FileSystem::Protection::Complete);
    EXPECT_EQ(FileSystem::protectionOf(path), FileSystem::Protection::None);

    TouchSequenceHelper::setIsEncrypted(false);
    EXPECT_TRUE(FileManager::writeData(Value::Data { 3 }, path + "3"));
    EXPECT_EQ(FileSystem::protectionOf(path + "3"), FileSystem::Protection::None);
    EXPECT_EQ(FileSystem::protectionOf(path + "2"), FileSystem::Protection::Complete);

    // Written into a folder: a File for it that the folder does not list yet.
    auto trip = userFolder("Trip");
    // The folder overload joins the folder path and the name and returns a File, without adding it
    // to the folder's listing.
    auto file = FileManager::writeData(Value::Data { 4 }, trip, "data.bin");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->path(), FileSystem::join(trip->path(), "data.bin"));
    EXPECT_EQ(file->parentDirectory(), trip);
    EXPECT_FALSE(lists(trip, "data.bin"));
    // Empty names, parent references and names with a slash are refused, so no write lands outside
    // the folder.
    for (const char* bad : { "", "..", "../escape", "a/b" })
        EXPECT_FALSE(FileManager::writeData(Value::Data { 5 }, trip, bad)) << bad;
    EXPECT_FALSE(FileSystem::exists(vault() + "/escape"));
}

TEST_F(VaultLoad, protectedWriteReadsTheStoredSettingBeforeTheStoreWasAsked)
{
    // An archive with the switch on, written by an earlier run; nothing has loaded it yet.
    TouchSequenceHelper::setIsEncrypted(true);
    // Drops the loaded settings so only the stored archive holds the switch.
    TouchSequenceHelper::remove();
    const std::string path = home() + "/early";
    EXPECT_TRUE(FileManager::writeData(Value::Data { 1 }, path));
    EXPECT_EQ(FileSystem::protectionOf(path), FileSystem::Protection::Complete) << "the write loaded the settings first";
}

TEST_F(VaultLoad, anEncoderThatMadeNothingWritesNothingWhileEmptyTextIsStillWritten)
{
    const std::string thumbnail = home() + "/thumbnail.png";
    writeFile(thumbnail, "a good thumbnail");
    testing::internal::CaptureStderr();
    // Empty encoded data counts as a failed encoding: the write is refused, the old file stays and
    // the failure is logged.
    EXPECT_FALSE(FileManager::writeEncodedData({}, thumbnail));
    auto log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(FileSystem::readTextFile(thumbnail), "a good thumbnail");
    EXPECT_NE(log.find("the encoding failed"), std::string::npos) << log;

    // An emptied note is empty text, asked for: it is written.
    const std::string notes = home() + "/notes";
    writeFile(notes, "old text");
    // Plain writeData accepts empty data and truncates the file.
    EXPECT_TRUE(FileManager::writeData({}, notes));
    EXPECT_EQ(FileSystem::readTextFile(notes), "");
}

TEST_F(VaultLoad, aFailedPreferencesWriteLeavesTheFileBefore)
{
    auto trip = userFolder("Trip");
    trip->setCurrentViewMode(2);
    FileManager::saveDirectoryPreferecesForDirectory(trip);
    auto before = FileSystem::readFile(preferencesIn(trip->path()));
    ASSERT_TRUE(before);
    trip->setCurrentViewMode(1);
    // The next write fails as if the disk were full.
    FileSystem::failNext(FileSystem::Operation::Write, ENOSPC);
    FileManager::saveDirectoryPreferecesForDirectory(trip);
    // The earlier bytes survive, so the new bytes must go to a temporary file that replaces the
    // target only on success.
    EXPECT_EQ(FileSystem::readFile(preferencesIn(trip->path())), before);
    EXPECT_EQ(FileSystem::listDirectory(trip->path()), std::vector<std::string> { FileManager::directoryPreferencesFileName() })
        << "no temporary file is left behind";
}

TEST_F(VaultLoad, thumbnailLookupFallsBackToIcons)
{
    // Image::named loads a bundled image; comparing against it checks which icon the lookup chose.
    auto icon = [](const char* name) { return Image::named(name); };
    auto root = FileManager::getRootDirectory();
    auto trip = userFolder("Trip");
    const struct {
        const char* name;
        const char* icon;
    } files[] = {
        { "song.mp3", "audio_icon_48x48.png" }, { "a.txt", "txt_icon.png" }, { "a.docx", "word_icon.png" },
        { "a.xls", "excel_icon.png" }, { "a.ppt", "powerpoint_icon.png" }, { "a.pdf", "pdf_icon.png" },
        { "a.zip", "file-icon.png" }, { "picture-without-thumbnail.jpg", "file-icon.png" },
    };
    for (const auto& f : files) {
        auto file = fileIn(trip, f.name);
        // Both sides being null would compare equal and hide a wrong mapping, so each icon must
        // exist.
        EXPECT_FALSE(icon(f.icon).isNull()) << f.icon;
        // A picture with no thumbnail yet falls back to the generic icon, as does a type such as
        // zip.
        EXPECT_EQ(FileManager::thumbnailForItem(file), icon(f.icon)) << f.name;
    }

    // A created default PDF folder shows its own icon, while the root and user folders share the
    // documents icon.
    auto pdfFolder = FileManager::createDefaultDirectoryForFileType(FileTypePDF);
    EXPECT_EQ(FileManager::thumbnailForDirectory(pdfFolder), icon("adobe-icon.png"));
    EXPECT_EQ(FileManager::thumbnailForDirectory(root->getSubdirectoryWithName("Pictures")),
        icon("HP-Pictures-Folder-icon.png"));
    EXPECT_EQ(FileManager::thumbnailForDirectory(root), icon("HP-Documents-Folder-icon.png"));
    EXPECT_EQ(FileManager::thumbnailForDirectory(trip), icon("HP-Documents-Folder-icon.png"));

    // A user folder shows its cover, made from one of its pictures' thumbnails.
    auto picture = fileIn(trip, "red.jpg");
    writePicture(picture->path(), Qt::red);
    FileManager::createThumbnailsForFile(picture);
    // The cover is built from the picture's thumbnail, so that thumbnail is made first.
    ASSERT_TRUE(FileManager::createThumbnailsForDirectory(trip, picture));
    EXPECT_TRUE(FileManager::haveThubnailDirectory(trip));
    EXPECT_TRUE(similarColours(centreColour(FileManager::thumbnailForDirectory(trip).qimage()), Qt::red));
    // A text file has no thumbnail to build a cover from, so this fails.
    EXPECT_FALSE(FileManager::createThumbnailsForDirectory(trip, fileIn(trip, "b.txt")));
    EXPECT_TRUE(FileManager::deleteThumbnailsForDirectory(trip));
    EXPECT_FALSE(FileManager::haveThubnailDirectory(trip));
}

TEST_F(VaultLoad, backgroundCallersHandTheTreeToTheMainThread)
{
    std::shared_ptr<Directory> fromBackground;
    std::atomic<bool> done { false };
    std::thread worker([&] {
        auto root = FileManager::getRootDirectory();
        auto trip = FileManager::createSubdirectoryForDirectory(root, "Trip");
        FileManager::saveDirectoryPreferecesForDirectory(trip);
        fromBackground = root;
        done = true;
    });
    // The worker's calls are carried out on the main thread, so the main thread keeps its run loop
    // turning while it waits for done.
    EXPECT_TRUE(RunLoop::runUntil([&] { return done.load(); }, 10));
    worker.join();
    // The worker got the same root the main thread sees, not a second tree.
    EXPECT_EQ(fromBackground, FileManager::getRootDirectory());
    EXPECT_TRUE(lists(fromBackground, "Trip"));
    EXPECT_TRUE(FileSystem::exists(preferencesIn(inVault("Trip"))));
}

}

TEST_F(VaultLoad, theLogNamesNothingTheVaultHolds)
{
    // Every name holds "-secret" or the folder name, so any leak shows up as a substring.
    writePicture(inVault("Hidden Trip/beach-secret.jpg"), Qt::red);
    writeFile(inVault("Hidden Trip/broken-secret.jpg"), "no picture");
    writeFile(inVault("Hidden Trip/diary-secret.txt"));
    // A FIFO, an undecodable picture and a manual order naming a missing file each drive the load
    // down a path that might log.
    ASSERT_EQ(mkfifo(inVault("Hidden Trip/pipe-secret.jpg").c_str(), 0600), 0);
    writeBytes(preferencesIn(inVault("Hidden Trip")), archiveOf({ { "SortOrder", int(SortOrderManual) }, { "FilesManualSort", Value::Array { "gone-secret.txt" } } }));

    testing::internal::CaptureStderr();
    auto trip = reload()->getSubdirectoryWithName("Hidden Trip");
    ASSERT_TRUE(trip);
    // The thumbnails the load queued are made silently too.
    ASSERT_TRUE(RunLoop::runUntil([] { return ThumbnailQueue::pendingCount() == 0; }, 60));
    auto picture = trip->getSubfileWithName("beach-secret.jpg");
    ASSERT_TRUE(picture);
    // Making and removing a cover must not log names either.
    EXPECT_TRUE(FileManager::createThumbnailsForDirectory(trip, picture));
    EXPECT_TRUE(FileManager::deleteThumbnailsForDirectory(trip));
    // This thumbnail attempt fails on the broken picture, and that failure must be logged without
    // a name.
    FileManager::createThumbnailsForFile(trip->getSubfileWithName("broken-secret.jpg"));
    auto log = testing::internal::GetCapturedStderr();
    // "path:" is banned as well, so no log line may carry a path under any label.
    for (const char* name : { "-secret", "Hidden Trip", "path:" })
        EXPECT_EQ(log.find(name), std::string::npos) << name << " in the log:\n" << log;
}
