#include "Classes/QuelvarinAppDelegate.h"

#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/ThumbnailQueue.h"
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
#include "tests/support/MediaFixtures.h"
#include "tests/support/ReadOnlyFolder.h"

#include <QDirIterator>
#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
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
    FileManager::getRootDirectory(); // the load queues the picture's thumbnail
    ASSERT_TRUE(RunLoop::runUntil([] { return ThumbnailQueue::pendingCount() == 0; }, 60));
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
    ASSERT_TRUE(RunLoop::runUntil([] { return ThumbnailQueue::pendingCount() == 0; }, 60));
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
constexpr const char* kProgramDeviceId = "0123456789abcdef0123456789abcdef01234567";

// The program on `home`, offscreen, with its caches and sockets in that home too.
std::unique_ptr<QProcess> startQuelvarin(const QTemporaryDir& home)
{
    auto program = std::make_unique<QProcess>();
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUELVARIN_HOME", home.path());
    environment.insert("QUELVARIN_CACHES", home.filePath("Caches"));
    environment.insert("QUELVARIN_RUNTIME", home.filePath("run"));
    environment.insert("QUELVARIN_DEVICE_ID", kProgramDeviceId);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QUELVARIN_AUDIO_OUTPUT", "adummy");
    program->setProcessEnvironment(environment);
    program->start(QV_QUELVARIN_PROGRAM, {});
    EXPECT_TRUE(program->waitForStarted(kProgramDeadlineMs));
    return program;
}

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

    std::unique_ptr<QProcess> start() const { return startQuelvarin(m_home); }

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

// Started as "QUELVARIN_HOME=locked/qv quelvarin" beside a folder that takes no new entries:
// the program says which folder it could not make, whole, and why, instead of the error of the
// lock file it never got to open.
TEST(QuelvarinHomeTest, aHomeThatCannotBeMadeIsNamedWholeWithTheRealCause)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string working = std::filesystem::canonical(folder.path().toStdString()).string();
    ASSERT_TRUE(FileSystem::createDirectory(working + "/locked"));
    const ReadOnlyFolder locked(working + "/locked");
    if (!locked.refusesNewFiles())
        GTEST_SKIP() << "this file system lets every folder be written";
    ASSERT_NE(::mkdir((working + "/locked/probe").c_str(), 0700), 0);
    const std::string reason = std::strerror(errno);

    QProcess program;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUELVARIN_HOME", "locked/qv");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QString::fromStdString(working));
    program.start(QV_QUELVARIN_PROGRAM, {});
    ASSERT_TRUE(program.waitForFinished(kProgramDeadlineMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(program.readAllStandardError().toStdString(), "Quelvarin cannot make its home " + working + "/locked/qv (" + reason + "); it ends.\n");
}

// The program itself, opening a vault whose pictures the decoders complain about: its
// terminal shows none of what they say.
TEST(QuelvarinProgramTerminalTest, saysNothingOfThePicturesItsThumbnailsAreMadeOf)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::string pictures = home.path().toStdString() + "/Library/Quelvarin/Pictures";
    ASSERT_TRUE(FileSystem::createDirectory(pictures));
    ASSERT_TRUE(writeJpegCutShort(pictures + "/cut.jpg"));

    auto program = startQuelvarin(home);
    // The cut photo still gives a thumbnail; its decoder has had its say before it is written.
    const auto thumbnailWritten = [&] {
        QDirIterator walk(QString::fromStdString(pictures), { "cut.jpg" }, QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            if (walk.next() != QString::fromStdString(pictures + "/cut.jpg"))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(RunLoop::runUntil([&] { return thumbnailWritten() || program->state() == QProcess::NotRunning; },
        kWorkDeadlineSeconds));
    ASSERT_EQ(program->state(), QProcess::Running) << program->readAllStandardError().toStdString();
    ::kill(pid_t(program->processId()), SIGTERM);
    ASSERT_TRUE(program->waitForFinished(kProgramDeadlineMs));
    const std::string terminal = program->readAllStandardError().toStdString() + program->readAllStandardOutput().toStdString();
    for (const char* said : { "imageio", "JPEG", "jpeg" })
        EXPECT_EQ(terminal.find(said), std::string::npos) << "\"" << said << "\" on the terminal:\n" << terminal;
}

// A second program on a home whose program runs.

class QuelvarinSecondProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_otherHome.isValid());
    }

    // Without protection the lock opens the vault by itself after a second; the fresh vault's
    // fixed folders are made then.
    static bool vaultOpened(const QTemporaryDir& home)
    {
        return FileSystem::exists(home.filePath(QString("Library/Quelvarin/Videos/FolderPreferences%1.dirpref").arg(kProgramDeviceId))
                                      .toStdString());
    }

    // Waits until the program has opened the vault of `home`; false when it ended first.
    static bool waitForVault(QProcess& program, const QTemporaryDir& home)
    {
        return RunLoop::runUntil([&] { return vaultOpened(home) || program.state() == QProcess::NotRunning; }, kWorkDeadlineSeconds)
            && program.state() == QProcess::Running;
    }

    // Every file under the home with its bytes.
    static std::map<std::string, Value::Data> filesOf(const QTemporaryDir& home)
    {
        std::map<std::string, Value::Data> files;
        QDirIterator walk(home.path(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const std::string path = walk.next().toStdString();
            files[path] = FileSystem::readFile(path).value_or(Value::Data {});
        }
        return files;
    }

    // Stops the program (SIGSTOP) or lets it go on (SIGCONT), and waits until it has.
    static bool setStopped(QProcess& program, bool stopped)
    {
        const pid_t pid = pid_t(program.processId());
        if (::kill(pid, stopped ? SIGSTOP : SIGCONT) != 0)
            return false;
        const std::string statPath = "/proc/" + std::to_string(pid) + "/stat";
        return RunLoop::runUntil(
            [&] {
                // "pid (name) S ...": the state follows the last parenthesis.
                std::string stat;
                std::getline(std::ifstream(statPath), stat);
                const size_t end = stat.rfind(')');
                return end != std::string::npos && end + 2 < stat.size() && (stat[end + 2] == 'T') == stopped;
            },
            kWorkDeadlineSeconds);
    }

    static void endCleanly(QProcess& program)
    {
        ::kill(pid_t(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(kProgramDeadlineMs));
        const std::string errors = program.readAllStandardError().toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
        EXPECT_EQ(program.exitCode(), 0) << errors;
    }

    QTemporaryDir m_home;
    QTemporaryDir m_otherHome;
};

TEST_F(QuelvarinSecondProgramTest, onTheSameHomeSaysSoAndEndsWhileTheFirstGoesOnUntouched)
{
    auto first = startQuelvarin(m_home);
    ASSERT_TRUE(waitForVault(*first, m_home)) << first->readAllStandardError().toStdString();
    // A save of the first's in the middle of its write: a launch takes such a file for what a
    // killed write left behind, and removes it.
    const std::string inFlight = m_home.filePath("Library").toStdString() + "/"
        + std::string(AtomicFileWriter::temporaryNamePrefix) + "TouchSequences";
    ASSERT_TRUE(FileSystem::writeAtomically(inFlight, std::string("half of the settings archive")));
    // The first stands still (holding its lock) while the second runs, so that whatever
    // changes in the home meanwhile is the second's doing.
    ASSERT_TRUE(setStopped(*first, true));
    const auto before = filesOf(m_home);

    auto second = startQuelvarin(m_home);
    ASSERT_TRUE(second->waitForFinished(kProgramDeadlineMs)) << "the second ends by itself";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_NE(second->exitCode(), 0);
    // Only that the home is taken: nothing on whether the first opened the vault.
    EXPECT_EQ(second->readAllStandardError().toStdString(),
        "Quelvarin is already running on " + m_home.path().toStdString() + "; this one ends.\n");
    EXPECT_EQ(filesOf(m_home), before) << "the second touched none of the first's files";
    ASSERT_TRUE(setStopped(*first, false));
    EXPECT_EQ(first->state(), QProcess::Running);

    // Another home is another vault: a program there starts beside the first.
    auto elsewhere = startQuelvarin(m_otherHome);
    EXPECT_TRUE(waitForVault(*elsewhere, m_otherHome)) << elsewhere->readAllStandardError().toStdString();
    endCleanly(*elsewhere);

    // A program that died holds nothing: the next one on its home starts and opens the vault,
    // clearing what the killed write left.
    ::kill(pid_t(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(kProgramDeadlineMs));
    auto next = startQuelvarin(m_home);
    EXPECT_TRUE(RunLoop::runUntil([&] { return !FileSystem::exists(inFlight) || next->state() == QProcess::NotRunning; },
        kWorkDeadlineSeconds));
    EXPECT_EQ(next->state(), QProcess::Running) << next->readAllStandardError().toStdString();
    EXPECT_FALSE(FileSystem::exists(inFlight));
    endCleanly(*next);
}

}
