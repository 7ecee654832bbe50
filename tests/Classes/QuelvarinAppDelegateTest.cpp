#include "Classes/QuelvarinAppDelegate.h"

#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/FileManager.h"
#include "Classes/TouchSequence/EnterTouchSequenceHelper.h"
#include "Classes/TouchSequence/EnterTouchSequenceView.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"

#include "Classes/Common/FileManager.h"
#include "platform/core/AtomicFileWriter.h"
#include "platform/core/DeviceIdentifier.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/web/DocumentHelper.h"
#include "platform/ui/NavigationController.h"
#include "tests/Classes/SharedTestVideo.h"
#include "tests/platform/ui/UiTestFixture.h"

#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class QuelvarinAppDelegateTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Paths::setSharedCachesDirectory(folder() + "/caches");
        TouchSequenceHelper::remove();
    }
    void TearDown() override
    {
        FileManager::remove();
        TouchSequenceHelper::remove();
        UiTest::TearDown();
    }
};

TEST_F(QuelvarinAppDelegateTest, launchShowsOnlyTheLockScreenAndOpensAfterOneSecondWithoutProtection)
{
    auto delegate = QuelvarinAppDelegate::createWithMainInterface();
    auto interfaceView = delegate->rootNavigationController()->view();
    ASSERT_EQ(interfaceView->superview(), delegate->window());
    auto archive = FileSystem::join(Paths::libraryDirectory(), "TouchSequences");
    EXPECT_FALSE(FileSystem::exists(archive));

    auto& application = Application::shared();
    EXPECT_TRUE(delegate->applicationDidFinishLaunching(application));

    auto window = delegate->window();
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(interfaceView->superview(), nullptr);
    auto lock = delegate->enterTouchSequenceHelper();
    EXPECT_EQ(lock->currentMode(), EnterTouchSequenceModeLock);
    ASSERT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews().front(), lock->touchView());
    EXPECT_EQ(lock->touchView()->frame(), window->bounds());
    EXPECT_TRUE(FileSystem::exists(archive)) << "the lock's first question wrote the first-start archive";
    EXPECT_FALSE(FileSystem::exists(FileSystem::join(Paths::libraryDirectory(), "Quelvarin"))) << "the vault is not touched";

    delegate->applicationDidBecomeActive(application);
    EXPECT_EQ(window->subviews().size(), 1u) << "becoming active shows no second lock screen";
    EXPECT_EQ(delegate->enterTouchSequenceHelper(), lock);

    testing::internal::CaptureStderr();
    driver().advance(0.99);
    EXPECT_EQ(TouchSequenceHelper::getCurrentTouchSequence(), nullptr);
    driver().advance(0.02);
    auto log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(TouchSequenceHelper::getCurrentTouchSequence(), TouchSequenceHelper::getDefaultTouchSequence());
    EXPECT_EQ(log.find("touchSequenceWasSetted"), std::string::npos) << "the log does not tell whether the vault opened: " << log;
}

TEST_F(QuelvarinAppDelegateTest, aMoveKilledBetweenAPictureAndItsThumbnailLeavesNoThumbnailBehindAfterTheNextLaunch)
{
    DeviceIdentifier::setOverride("0123456789abcdef0123456789abcdef01234567");
    auto root = FileManager::getRootDirectory();
    auto from = FileManager::createSubdirectoryForDirectory(root, "From");
    auto to = FileManager::createSubdirectoryForDirectory(root, "To");
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(from->path() + "/beach.jpg"), "JPEG"));
    auto thumbnailIn = [](const std::string& folder) {
        return FileSystem::join(FileSystem::join(folder, FileManager::thumbnailsFolderName()), "beach.jpg");
    };
    const std::string fromPath = from->path();
    const std::string toPath = to->path();
    FileManager::remove();
    FileManager::getRootDirectory(); // the load makes the picture's thumbnail
    ASSERT_TRUE(FileSystem::exists(thumbnailIn(fromPath)));
    // The move took the picture and was killed before its thumbnail followed.
    ASSERT_TRUE(FileSystem::moveItem(fromPath + "/beach.jpg", toPath + "/beach.jpg"));
    FileManager::remove();

    auto delegate = QuelvarinAppDelegate::createWithMainInterface();
    EXPECT_TRUE(delegate->applicationDidFinishLaunching(Application::shared()));
    EXPECT_FALSE(FileSystem::exists(thumbnailIn(fromPath))) << "the thumbnail left behind is gone at launch";
    EXPECT_TRUE(FileSystem::exists(toPath + "/beach.jpg"));

    // The vault, once open, makes the picture's thumbnail where it now lies.
    FileManager::getRootDirectory();
    EXPECT_TRUE(FileSystem::exists(thumbnailIn(toPath)));
    EXPECT_FALSE(FileSystem::exists(thumbnailIn(fromPath)));
}

}

TEST_F(QuelvarinAppDelegateTest, launchRemovesWhatTheOfficeSuiteLeftBehindAndNothingElse)
{
    const std::string vault = FileManager::rootDirectoryPath();
    const std::string outside = FileSystem::join(folder(), "outside");
    const std::string temporary = Paths::temporaryDirectory();
    const std::string profileLock = DocumentHelper::sharedProfileDirectory() + ".lock";
    for (const std::string& made : { FileSystem::join(vault, "MS Excel"), FileSystem::join(vault, "MS Word/Old"), outside,
             FileSystem::join(temporary, "documents-Ab12Cd/profile"), FileSystem::join(temporary, "document-xY34zW/output"),
             FileSystem::join(temporary, "documents-notours"), FileSystem::join(DocumentHelper::sharedProfileDirectory(), "user") })
        ASSERT_TRUE(FileSystem::createDirectory(made)) << made;
    // A folder of the vault that is a link leads outside: nothing there is touched.
    ASSERT_EQ(::symlink(outside.c_str(), FileSystem::join(vault, "Linked").c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), FileSystem::join(temporary, "documents-Ab12Cd/link").c_str()), 0);

    struct Case {
        const char* name;
        std::string path;
        bool removed;
    };
    const Case cases[] = {
        { "lock beside a workbook", FileSystem::join(vault, "MS Excel/.~lock.sums.xlsx#"), true },
        { "lock of a deleted document", FileSystem::join(vault, "MS Word/Old/.~lock.gone.doc#"), true },
        { "lock of a PDF, extension in capitals", FileSystem::join(vault, ".~lock.Scan.PDF#"), true },
        { "lock of a presentation", FileSystem::join(vault, "MS Excel/.~lock.slides.pptx#"), true },
        { "the workbook itself", FileSystem::join(vault, "MS Excel/sums.xlsx"), false },
        { "lock of a text file", FileSystem::join(vault, ".~lock.notes.txt#"), false },
        { "lock name without the closing mark", FileSystem::join(vault, ".~lock.sums.xlsx"), false },
        { "lock name without its dot", FileSystem::join(vault, "~lock.sums.xlsx#"), false },
        { "lock behind a linked folder", FileSystem::join(outside, ".~lock.report.docx#"), false },
        { "the helper's scratch", FileSystem::join(temporary, "documents-Ab12Cd/profile/cert9.db"), true },
        { "a converted document", FileSystem::join(temporary, "document-xY34zW/output/sums.pdf"), true },
        { "a folder of another name", FileSystem::join(temporary, "documents-notours/kept"), false },
        { "the office suite's lock in the profile", DocumentHelper::sharedProfileSuiteLock(), true },
        { "the office suite's settings", FileSystem::join(DocumentHelper::sharedProfileDirectory(), "user/registrymodifications.xcu"), false },
    };
    for (const Case& c : cases)
        ASSERT_TRUE(FileSystem::writeAtomically(c.path, std::string("user,host,/profile;"))) << c.name;

    // The profile's lock as a vault that was killed left it: naming a process that has ended.
    QString lock;
    {
        QLockFile held(QString::fromStdString(profileLock));
        ASSERT_TRUE(held.tryLock(0));
        lock = QString::fromStdString(FileSystem::readTextFile(profileLock).value_or(""));
    }
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    QStringList lines = lock.split(QLatin1Char('\n'));
    ASSERT_GT(lines.size(), 1) << lock.toStdString();
    lines[0] = QString::number(ended);
    ASSERT_TRUE(FileSystem::writeAtomically(profileLock, lines.join(QLatin1Char('\n')).toStdString()));

    auto delegate = QuelvarinAppDelegate::createWithMainInterface();
    EXPECT_TRUE(delegate->applicationDidFinishLaunching(Application::shared()));
    for (const Case& c : cases)
        EXPECT_EQ(FileSystem::exists(c.path), !c.removed) << c.name;
    EXPECT_FALSE(FileSystem::exists(FileSystem::join(temporary, "documents-Ab12Cd"))) << "the whole scratch folder";
    EXPECT_TRUE(FileSystem::exists(FileSystem::join(vault, "Linked"))) << "a link is left to the user";
    EXPECT_FALSE(FileSystem::exists(profileLock));
}

// The `quelvarin` program itself, run as the user runs it over a home of its own, ended by a
// signal while its workers are busy. Without protection the lock opens the vault by itself
// after a second; the vault then holds videos without duration files, so the thumbnail queue
// is reading videos (a frame, and for the broken ones a duration parse) when the signal comes.

namespace {

// Generous: the program starts the engine under sanitizers on a machine that may be busy.
constexpr int kProgramDeadlineMs = 120'000;
constexpr double kWorkDeadlineSeconds = 120;
constexpr int kVideos = 16;
constexpr int kBrokenVideos = 4;

struct EndingSignal {
    const char* name;
    int signal;
};

void PrintTo(const EndingSignal& signal, std::ostream* out) { *out << signal.name; }

class QuelvarinProgramEndTest : public ::testing::TestWithParam<EndingSignal> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(FileSystem::createDirectory(videos()));
        for (int i = 0; i < kVideos; ++i)
            ASSERT_TRUE(copySharedTestVideo(videos() + "/clip" + std::to_string(i) + ".mov"));
        // Files that give the grabber no frame and no length, so a duration parse follows.
        for (int i = 0; i < kBrokenVideos; ++i)
            ASSERT_TRUE(FileSystem::writeAtomically(videos() + "/broken" + std::to_string(i) + ".mov", std::string("not a movie")));
    }

    std::string home() const { return m_home.path().toStdString(); }
    std::string videos() const { return home() + "/Library/Quelvarin/Videos"; }

    int durationFiles() const
    {
        int count = 0;
        for (const auto& name : FileSystem::listDirectory(videos()))
            count += name.ends_with(".duration_property") && !AtomicFileWriter::isTemporaryName(name);
        return count;
    }

    std::unique_ptr<QProcess> start() const
    {
        auto program = std::make_unique<QProcess>();
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUELVARIN_HOME", m_home.path());
        environment.insert("QUELVARIN_CACHES", m_home.filePath("Caches"));
        environment.insert("QUELVARIN_RUNTIME", m_home.filePath("run"));
        environment.insert("QUELVARIN_DEVICE_ID", "0123456789abcdef0123456789abcdef01234567");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("QUELVARIN_AUDIO_OUTPUT", "adummy");
        program->setProcessEnvironment(environment);
        program->start(QV_QUELVARIN_PROGRAM, {});
        EXPECT_TRUE(program->waitForStarted(kProgramDeadlineMs));
        return program;
    }

private:
    QTemporaryDir m_home;
};

// Each round ends the program at another point of the queue's work: when the first, second,
// … duration file is written, with the next videos in hand.
TEST_P(QuelvarinProgramEndTest, endsCleanlyWhileTheThumbnailQueueReadsVideos)
{
    ASSERT_FALSE(sharedTestVideo().empty()) << "ffmpeg made no test video";
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("ended at duration file " + std::to_string(round));
        for (const auto& name : FileSystem::listDirectory(videos())) {
            if (!name.ends_with(".mov")) {
                ASSERT_TRUE(FileSystem::removeItem(videos() + "/" + name));
            }
        }
        auto program = start();
        ASSERT_TRUE(RunLoop::runUntil([&] { return durationFiles() >= round || program->state() == QProcess::NotRunning; },
            kWorkDeadlineSeconds));
        ASSERT_EQ(program->state(), QProcess::Running) << program->readAllStandardError().toStdString();

        ::kill(pid_t(program->processId()), GetParam().signal);
        ASSERT_TRUE(program->waitForFinished(kProgramDeadlineMs)) << "the end waits for nothing that never comes";
        const std::string errors = program->readAllStandardError().toStdString();
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << errors;
        EXPECT_EQ(program->exitCode(), 0) << errors;
        for (const char* report : { "Sanitizer", "runtime error" })
            EXPECT_EQ(errors.find(report), std::string::npos) << errors;
        EXPECT_LT(durationFiles(), kVideos + kBrokenVideos) << "the queue was ended, not run to its end";
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, QuelvarinProgramEndTest,
    ::testing::Values(EndingSignal { "kill", SIGTERM }, EndingSignal { "hangUp", SIGHUP }),
    [](const ::testing::TestParamInfo<EndingSignal>& info) { return std::string(info.param.name); });

}
