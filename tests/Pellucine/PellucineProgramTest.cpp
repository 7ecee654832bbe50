#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "tests/support/MediaFixtures.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sqlite3.h>
#include <sys/stat.h>

// The `pellucine` program itself, run as the user runs it, over a home of its own. A named
// pipe dressed as a video keeps the engine's parse waiting on it, so the program is reliably
// in the middle of a parse (and has a save pending) when a test ends it.

namespace {

// Generous: the program starts the engine under sanitizers on a machine that may be busy.
constexpr int kProgramDeadlineMs = 120'000;
constexpr double kStoreDeadlineSeconds = 120;
constexpr const char* kFilesBeingParsed = "SELECT count(*) FROM File WHERE isBeingParsed = 1";

class PellucineProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(FileSystem::createDirectory(documents()));
    }

    std::string home() const { return m_home.path().toStdString(); }
    std::string documents() const { return home() + "/Documents"; }
    std::string storePath() const { return home() + "/Library/MediaLibrary.sqlite"; }

    // A video whose parse never finishes on its own: reading it waits for a writer.
    void stuckVideo(const std::string& name) const { ASSERT_EQ(::mkfifo((documents() + "/" + name).c_str(), 0600), 0); }

    // `count` short clips named `prefix` and a number, as a user copies a folder of them in.
    void clips(int count, const std::string& prefix = "clip") const
    {
        const std::string first = documents() + "/" + prefix + "0.mkv";
        ASSERT_TRUE(makeTestVideo(first, { "red", "blue" }, 0.5, 160, 120));
        for (int i = 1; i < count; ++i)
            ASSERT_TRUE(FileSystem::copyItem(first, documents() + "/" + prefix + std::to_string(i) + ".mkv"));
    }

    std::unique_ptr<QProcess> start(const std::vector<std::pair<QString, QString>>& settings = {}) const
    {
        auto program = std::make_unique<QProcess>();
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PELLUCINE_HOME", m_home.path());
        for (auto& [name, value] : settings)
            environment.insert(name, value);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("QUELVARIN_AUDIO_OUTPUT", "adummy");
        program->setProcessEnvironment(environment);
        program->start(QV_PELLUCINE_PROGRAM, {});
        EXPECT_TRUE(program->waitForStarted(kProgramDeadlineMs));
        return program;
    }

    // The catalogue's answer to `query` (one integer), as another reader of the store sees it.
    std::optional<int64_t> storeValue(const char* query) const
    {
        sqlite3* db = nullptr;
        std::optional<int64_t> value;
        if (sqlite3_open_v2(storePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 1000);
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
                value = sqlite3_column_int64(statement, 0);
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return value;
    }

    bool waitForStore(const char* query, int64_t expected) const
    {
        return RunLoop::runUntil([&] { return storeValue(query) == expected; }, kStoreDeadlineSeconds);
    }

    static std::string finish(QProcess& program)
    {
        EXPECT_TRUE(program.waitForFinished(kProgramDeadlineMs));
        return program.readAllStandardError().toStdString();
    }

    // The program ends as a quit ends it, with no crash on the way out (the sanitizers stay on
    // in the program, so an engine thread still at work while the store closes fails the exit
    // code), and leaves no file marked as in the engine, so the next start takes none of them
    // for a crasher.
    void expectCleanEnd(QProcess& program) const
    {
        const std::string errors = finish(program);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
        EXPECT_EQ(program.exitCode(), 0) << errors;
        EXPECT_EQ(errors.find("has no attribute"), std::string::npos) << "nothing ran as the main thread on a worker\n" << errors;
        EXPECT_EQ(storeValue(kFilesBeingParsed), 0) << errors;
        EXPECT_EQ(storeValue("SELECT count(*) FROM File WHERE isSafe = 0"), 0) << errors;
    }

private:
    QTemporaryDir m_home;
};

struct TerminationSignal {
    const char* name;
    int signal;
};

void PrintTo(const TerminationSignal& signal, std::ostream* out) { *out << signal.name; }

class PellucineTerminationTest : public PellucineProgramTest, public ::testing::WithParamInterface<TerminationSignal> { };

TEST_P(PellucineTerminationTest, endsTheProgramAsAQuitDoes)
{
    stuckVideo("stuck.mkv");
    auto program = start();
    ASSERT_TRUE(waitForStore(kFilesBeingParsed, 1)) << "the engine holds the file";

    ::kill(pid_t(program->processId()), GetParam().signal);
    expectCleanEnd(*program);
}

INSTANTIATE_TEST_SUITE_P(Signals, PellucineTerminationTest,
    ::testing::Values(TerminationSignal { "kill", SIGTERM }, TerminationSignal { "CtrlC", SIGINT },
        TerminationSignal { "hangUp", SIGHUP }),
    [](const ::testing::TestParamInfo<TerminationSignal>& info) { return std::string(info.param.name); });

constexpr const char* kEngineBusyAfterSomeFiles = "SELECT (SELECT count(*) FROM File WHERE duration > 0) >= 2"
                                                  " AND (SELECT count(*) FROM File WHERE isBeingParsed = 1) = 1";

TEST_P(PellucineTerminationTest, inTheMiddleOfRealWorkEndsCleanly)
{
    clips(24);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto program = start();
        ASSERT_TRUE(waitForStore(kEngineBusyAfterSomeFiles, 1)) << "the engine is at work among the files";
        ::kill(pid_t(program->processId()), GetParam().signal);
        expectCleanEnd(*program);
        EXPECT_EQ(storeValue("SELECT count(*) FROM File"), 24);
    }
}

TEST_F(PellucineProgramTest, aQuitRightAfterNewClipsAreFoundLeavesNoFileInTheEngine)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Each start finds clips it has never seen: the engine's first parse of them is in
        // hand, with the rest still to come, when the program is asked to quit (a SIGTERM ends
        // it the way a quit from its window does).
        clips(20, "round" + std::to_string(round) + "-clip");
        auto program = start();
        ASSERT_TRUE(waitForStore(kFilesBeingParsed, 1)) << "a parse is in hand";
        ::kill(pid_t(program->processId()), SIGTERM);
        expectCleanEnd(*program);
        EXPECT_EQ(storeValue("SELECT count(*) FROM File"), 20 * (round + 1)) << "every clip found is kept";
    }
}

TEST_F(PellucineProgramTest, aRelativeHomeCataloguesItsFilesByAbsoluteURLs)
{
    clips(1);
    const QFileInfo homeInfo(QString::fromStdString(home()));
    auto program = std::make_unique<QProcess>();
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PELLUCINE_HOME", "./" + homeInfo.fileName());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QUELVARIN_AUDIO_OUTPUT", "adummy");
    program->setProcessEnvironment(environment);
    program->setWorkingDirectory(homeInfo.absolutePath());
    program->start(QV_PELLUCINE_PROGRAM, {});
    ASSERT_TRUE(program->waitForStarted(kProgramDeadlineMs));
    ASSERT_TRUE(waitForStore("SELECT count(*) FROM File", 1));
    ::kill(pid_t(program->processId()), SIGTERM);
    const std::string errors = finish(*program);
    EXPECT_EQ(program->exitCode(), 0) << errors;
    // A relative URL would name another file from another working folder, and this one twice.
    EXPECT_EQ(storeValue("SELECT count(*) FROM File WHERE url LIKE 'file:///%'"), 1);
}

TEST_F(PellucineProgramTest, aSecondProgramOnTheSameHomeSaysSoAndEnds)
{
    stuckVideo("stuck.mkv");
    auto first = start();
    ASSERT_TRUE(waitForStore(kFilesBeingParsed, 1));

    auto second = start();
    const std::string refusal = finish(*second);
    EXPECT_EQ(second->exitCode(), 1);
    EXPECT_NE(refusal.find("already running"), std::string::npos) << refusal;
    EXPECT_EQ(first->state(), QProcess::Running) << "the first one goes on";

    ::kill(pid_t(first->processId()), SIGTERM);
    const std::string errors = finish(*first);
    EXPECT_EQ(first->exitCode(), 0) << errors;
}

}
