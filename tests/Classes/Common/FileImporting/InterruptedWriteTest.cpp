// A process killed in the middle of a write (an import, an export to the photo album, a
// settings save, a document save) leaves nothing under a real name: after the next start the
// file is whole or absent, and no temporary file is listed or left anywhere in the app's home.
//
// The write runs in a child process (this test binary again) whose writes into the vault are
// stopped midway through the file layer's seam; the parent kills it there, starts the program
// on the same home and looks.

#include "Classes/Common/FileImporting/CameraCaptureHelper.h"
#include "Classes/Common/FileImporting/CameraRollImportHelper.h"
#include "Classes/Common/FileImporting/MediaLibraryImportHelper.h"
#include "Classes/QuelvarinAppDelegate.h"
#include "tests/Classes/Common/FileImporting/ImportTestFixture.h"
#include "tests/Classes/SharedTestVideo.h"
#include "tests/support/MediaFixtures.h"

#include "Classes/Common/Constants.h"

#include "platform/core/AtomicFileWriter.h"
#include "platform/media/AssetsGroup.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/ImagePickerController.h"
#include "platform/media/MusicLibrary.h"
#include "platform/media/PhotoLibrary.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

constexpr const char* childHomeVariable = "QV_INTERRUPTED_WRITE_HOME";
constexpr const char* childCaseVariable = "QV_INTERRUPTED_WRITE_CASE";
constexpr const char* stoppedMark = "STOPPED IN A WRITE";
constexpr const char* oldNotes = "the notes as they were";
constexpr int oldSlideShowSeconds = 7;

class InterruptedWriteTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        PhotoLibrary::setRootDirectory(photos());
    }

    void TearDown() override
    {
        AtomicFileWriter::setWriteObserver({});
        ImagePickerController::setCaptureSourcePath("");
        MusicLibrary::setRootDirectory({});
        PhotoLibrary::setRootDirectory("");
        m_importer.reset();
        m_launched.reset();
        ImportTest::TearDown();
    }

    // The child works in its parent's home, so everything is found through Paths.
    static std::string photos() { return Paths::homeDirectory() + "/Photos"; }
    static std::string cameraRollFolder() { return photos() + "/Camera Roll"; }
    static std::string music() { return Paths::homeDirectory() + "/Music"; }
    static std::string recording() { return Paths::homeDirectory() + "/recording.mov"; }
    static std::string notesPath() { return inVault("Text/notes.txt"); }
    // An empty folder, whatever an earlier row left in it.
    static std::string emptied(const std::string& folder)
    {
        if (FileSystem::exists(folder))
            FileSystem::removeItem(folder);
        FileSystem::createDirectory(folder);
        return folder;
    }

    template<typename Importer>
    std::shared_ptr<Importer> importerInto(int fixedType)
    {
        auto importer = std::make_shared<Importer>();
        importer->setDestinationDirectory(FileManager::getDefaultDirectoryForFileType(fixedType));
        importer->setBaseController(presenter);
        importer->setDelegate(recorder);
        m_importer = importer;
        return importer;
    }

    static std::vector<std::shared_ptr<Asset>> cameraRoll()
    {
        std::vector<std::shared_ptr<Asset>> assets;
        auto groups = AssetsLibrary::readGroups(photos());
        if (groups && !groups->empty()) {
            groups->front()->enumerateAssetsUsingBlock([&](const std::shared_ptr<Asset>& asset, int, bool&) {
                if (asset)
                    assets.push_back(asset);
            });
        }
        return assets;
    }

    // One way of writing into the vault: what the parent puts in place first, what the child
    // starts, and the fixed folder whose media must be whole or absent afterwards. With no
    // folder (0) the write is a save of `savedFile()`, which must keep its old contents, or an
    // export to the photo album, which must stay empty.
    struct Writer {
        const char* name;
        std::function<void(InterruptedWriteTest&)> prepare;
        std::function<void(InterruptedWriteTest&)> write;
        int folderType;
        std::function<std::string()> savedFile {};
        bool toAlbum { false };
    };

    static const std::vector<Writer>& writers()
    {
        static const std::vector<Writer> table {
            { "camera photo", [](auto&) {},
                [](InterruptedWriteTest& test) {
                    QImage sensor(64, 48, QImage::Format_RGB32);
                    sensor.fill(Qt::darkGreen);
                    ImagePickerMediaInfo info;
                    info.mediaType = ImagePickerMediaInfo::mediaTypeImage;
                    info.originalImage = Image(sensor);
                    test.importerInto<CameraCaptureHelper>(FileTypePicture)->imagePickerController(std::make_shared<ImagePickerController>(), info);
                },
                FileTypePicture },
            { "camera video", [](auto&) { ASSERT_TRUE(copySharedTestVideo(recording())); },
                [](InterruptedWriteTest& test) {
                    ImagePickerMediaInfo info;
                    info.mediaType = ImagePickerMediaInfo::mediaTypeMovie;
                    info.mediaURL = QUrl::fromLocalFile(QString::fromStdString(recording())).toString().toStdString();
                    test.importerInto<CameraCaptureHelper>(FileTypeVideo)->imagePickerController(std::make_shared<ImagePickerController>(), info);
                },
                FileTypeVideo },
            { "camera roll photo",
                [](auto&) {
                    QImage image(30, 10, QImage::Format_RGB32);
                    image.fill(Qt::cyan);
                    ASSERT_TRUE(writeJpegWithOrientation(emptied(cameraRollFolder()) + "/photo.jpg", image, 1));
                },
                [](InterruptedWriteTest& test) {
                    test.importerInto<CameraRollImportHelper>(FileTypePicture)->zkpImagePickerController(nullptr, test.cameraRoll());
                },
                FileTypePicture },
            { "camera roll video",
                [](auto&) { ASSERT_TRUE(copySharedTestVideo(emptied(cameraRollFolder()) + "/clip.mov")); },
                [](InterruptedWriteTest& test) {
                    test.importerInto<CameraRollImportHelper>(FileTypeVideo)->zkpImagePickerController(nullptr, test.cameraRoll());
                },
                FileTypeVideo },
            // An MP3 goes through an intermediate movie in tmp/ before its bytes reach the vault.
            { "music library song (MP3)", [](auto&) { ASSERT_TRUE(makeTestSong(emptied(music()) + "/song.mp3", 1.0, "Long Song")); },
                [](InterruptedWriteTest& test) {
                    test.importerInto<MediaLibraryImportHelper>(FileTypeAudio)->mediaPickerDidPickMediaItems(nullptr, MusicLibrary::items());
                },
                FileTypeAudio },
            { "music library song (M4A)", [](auto&) { ASSERT_TRUE(makeTestSong(emptied(music()) + "/song.m4a", 1.0, "Long Song")); },
                [](InterruptedWriteTest& test) {
                    test.importerInto<MediaLibraryImportHelper>(FileTypeAudio)->mediaPickerDidPickMediaItems(nullptr, MusicLibrary::items());
                },
                FileTypeAudio },
            { "video export to the photo album",
                [](auto&) {
                    emptied(PhotoLibrary::savedPhotosAlbumPath());
                    ASSERT_TRUE(copySharedTestVideo(inVault("Videos/clip.mov")));
                },
                [](auto&) { PhotoLibrary::saveVideoAtPathToSavedPhotosAlbum(inVault("Videos/clip.mov"), [](const std::string&) {}); },
                0, {}, true },
            { "settings save",
                [](auto&) { ASSERT_TRUE(TouchSequenceHelper::setTimeSpanForSlideShow(oldSlideShowSeconds)); },
                [](auto&) { TouchSequenceHelper::setTimeSpanForSlideShow(oldSlideShowSeconds + 10); },
                0, [] { return FileManager::touchSequencesFilePath(); } },
            { "document save",
                [](auto&) { writeFile(notesPath(), oldNotes); },
                [](auto&) {
                    std::string text(3 * AtomicFileWriter::pieceSize, 'n');
                    FileManager::writeData(Value::Data(text.begin(), text.end()), notesPath());
                },
                0, notesPath },
        };
        return table;
    }

    static const Writer* writerNamed(const std::string& name)
    {
        for (const auto& writer : writers()) {
            if (writer.name == name)
                return &writer;
        }
        return nullptr;
    }

    // Starts the child on this home and kills it once it is stopped inside its write.
    void killInTheMiddleOf(const Writer& writer)
    {
        QProcess child;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(childHomeVariable, QString::fromStdString(home()));
        environment.insert(childCaseVariable, writer.name);
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), { "--gtest_filter=InterruptedWriteTest.childWritesUntilKilled" });
        ASSERT_TRUE(child.waitForStarted());
        QByteArray output;
        while (!output.contains(stoppedMark) && child.waitForReadyRead(120'000))
            output += child.readAllStandardOutput();
        ASSERT_TRUE(output.contains(stoppedMark)) << writer.name << "\n" << output.toStdString() << child.readAllStandardError().toStdString();
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished());
    }

    // The program's start on the same home, then the vault as it loads.
    std::shared_ptr<Directory> restart()
    {
        FileManager::remove();
        TouchSequenceHelper::remove();
        m_launched = QuelvarinAppDelegate::createWithMainInterface();
        m_launched->applicationDidFinishLaunching(Application::shared());
        return FileManager::getRootDirectory();
    }

    // Every name of a write in progress below the app's home.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> found;
        FileSystem::walk(Paths::homeDirectory(), [&](const FileSystem::WalkEntry& entry) {
            if (AtomicFileWriter::isTemporaryName(FileSystem::lastPathComponent(entry.path)))
                found.push_back(entry.path);
            return true;
        });
        return found;
    }

    // What a vault folder holds on disk besides the store's own files.
    static std::vector<std::string> mediaOnDisk(const std::shared_ptr<Directory>& folder)
    {
        std::vector<std::string> names;
        for (const auto& name : FileSystem::listDirectory(folder->path())) {
            if (name != FileManager::directoryPreferencesFileName() && name != FileManager::thumbnailsFolderName())
                names.push_back(name);
        }
        return names;
    }

    std::shared_ptr<FileImportHelper> m_importer;
    std::shared_ptr<QuelvarinAppDelegate> m_launched;
};

TEST_F(InterruptedWriteTest, aKilledWriteLeavesTheFileWholeOrAbsentAndNoLeftovers)
{
    for (const auto& writer : writers()) {
        SCOPED_TRACE(writer.name);
        FileManager::remove();
        TouchSequenceHelper::remove();
        ASSERT_TRUE(FileManager::getRootDirectory());
        writer.prepare(*this);

        killInTheMiddleOf(writer);
        ASSERT_FALSE(leftovers().empty()) << "the child was stopped while its temporary file was open";

        auto root = restart();
        ASSERT_TRUE(root);
        EXPECT_EQ(leftovers(), std::vector<std::string> {});
        for (const auto& entity : FileManager::walkOfTreeWithCollectingEntities(root))
            EXPECT_FALSE(AtomicFileWriter::isTemporaryName(entity->name())) << "listed: " << entity->path();

        if (writer.folderType) {
            // The write never finished, so nothing is under a real name.
            auto folder = FileManager::getDefaultDirectoryForFileType(writer.folderType);
            ASSERT_TRUE(folder);
            EXPECT_EQ(namesOf(folder), std::vector<std::string> {});
            EXPECT_EQ(mediaOnDisk(folder), std::vector<std::string> {});
        }
        if (writer.toAlbum) {
            EXPECT_EQ(FileSystem::listDirectory(PhotoLibrary::savedPhotosAlbumPath()), std::vector<std::string> {});
        }
        EXPECT_FALSE(TouchSequenceHelper::isArchiveUnreadable()) << "the settings archive is whole";
        if (std::string(writer.name) == "settings save") {
            EXPECT_EQ(TouchSequenceHelper::getTimeSpanForSlideShow(), oldSlideShowSeconds) << "the old archive is read";
        }
        if (std::string(writer.name) == "document save") {
            EXPECT_EQ(FileSystem::readTextFile(notesPath()), oldNotes) << "the old text is whole";
        }
        m_launched.reset();
    }
}

// The child half: does one write of the table in the parent's home, says when a write into the
// vault or the settings has put its first piece on disk, and stays there until it is killed.
TEST_F(InterruptedWriteTest, childWritesUntilKilled)
{
    const char* childHome = std::getenv(childHomeVariable);
    const char* caseName = std::getenv(childCaseVariable);
    if (!childHome || !caseName)
        GTEST_SKIP() << "runs only as the child process of the interrupted-write test";
    const Writer* writer = writerNamed(caseName);
    ASSERT_TRUE(writer) << caseName;
    Paths::setHomeDirectory(childHome);
    FileManager::remove();
    TouchSequenceHelper::remove();
    MusicLibrary::setRootDirectory(music());
    PhotoLibrary::setRootDirectory(photos());
    ASSERT_TRUE(FileManager::getRootDirectory());
    // The write to stop in: the saved file, or a media file in the vault (not a thumbnail or a
    // folder's preferences, which the store writes around it).
    const std::string saved = writer->savedFile ? writer->savedFile() : std::string();
    const std::string vaultFolder = vault() + "/";
    AtomicFileWriter::setWriteObserver([=](const std::string& target, uint64_t) {
        const bool media = target.starts_with(vaultFolder) && target.find("/_thumbs") == std::string::npos
            && target.find("/FolderPreferences") == std::string::npos;
        const bool album = target.starts_with(PhotoLibrary::savedPhotosAlbumPath() + "/");
        if (writer->toAlbum ? !album : saved.empty() ? !media : target != saved)
            return;
        std::printf("%s: %s\n", stoppedMark, target.c_str());
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    writer->write(*this);
    RunLoop::runUntil([] { return false; }, 300);
    FAIL() << "was not killed";
}

}
