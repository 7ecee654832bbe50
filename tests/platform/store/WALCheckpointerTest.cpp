#include "platform/core/RunLoop.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/WALCheckpointer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace {

constexpr const char* childStoreVariable = "QV_CHECKPOINT_CHILD_STORE";
constexpr const char* checkpointMark = "checkpointing";
constexpr const char* savedMark = "saved ";
// Rows of 4 KiB: a few hundred of them pass the log length that wakes the worker.
const std::string pageOfText(4000, 'n');

std::shared_ptr<ObjectModel> notesModel()
{
    auto model = std::make_shared<ObjectModel>(1);
    model->addEntity({ "Note", "", { { "text", AttributeType::String }, { "number", AttributeType::Integer } }, {} });
    return model;
}

int64_t fileSize(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? int64_t(status.st_size) : -1;
}

bool saveNotes(ObjectContext& context, int from, int count)
{
    for (int i = from; i < from + count; ++i) {
        auto note = context.insertNewObject("Note");
        note->setValueForKey("text", pageOfText);
        note->setValueForKey("number", int64_t(i));
    }
    return context.save();
}

// The worker's checkpoints, held at their start until the test lets them go.
class HeldCheckpoints {
public:
    HeldCheckpoints()
    {
        WALCheckpointer::setBeforeCheckpoint([this](const std::string&) {
            std::unique_lock lock(m_mutex);
            m_threads.push_back(std::this_thread::get_id());
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return !m_holding; });
        });
    }
    ~HeldCheckpoints()
    {
        release();
        WALCheckpointer::setBeforeCheckpoint({});
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_holding = false;
        m_changed.notify_all();
    }
    bool waitForCheckpoint()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::minutes(2), [&] { return !m_threads.empty(); });
    }
    std::vector<std::thread::id> threads()
    {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding { true };
    std::vector<std::thread::id> m_threads;
};

class WALCheckpointerTest : public ::testing::Test {
protected:
    std::string storePath() const { return m_folder.filePath("notes.sqlite").toStdString(); }
    std::shared_ptr<ObjectContext> openStore() const
    {
        std::string error;
        auto context = ObjectContext::open(storePath(), notesModel(), &error);
        EXPECT_TRUE(context) << error;
        return context;
    }
    // Every note number in the store, as a fresh opening reads it (which checks the file whole).
    std::vector<int64_t> reopenedNumbers() const
    {
        auto context = openStore();
        std::vector<int64_t> numbers;
        if (!context)
            return numbers;
        for (auto& note : context->executeFetchRequest({ "Note", {}, { { "number" } } }).value_or(std::vector<std::shared_ptr<ManagedObject>> {}))
            numbers.push_back(note->integerForKey("number"));
        return numbers;
    }

    QTemporaryDir m_folder;
};

TEST_F(WALCheckpointerTest, theLogIsCopiedBackOnTheWorkerNeverInTheSave)
{
    HeldCheckpoints held;
    auto context = openStore();
    ASSERT_TRUE(context);
    const int64_t emptySize = fileSize(storePath());
    // Each save adds about 100 pages to the log; by the eleventh it is past the length at which
    // SQLite alone would copy it back inside that save.
    int saved = 0;
    for (int round = 0; round < 12; ++round, saved += 100)
        ASSERT_TRUE(saveNotes(*context, saved, 100));
    EXPECT_GT(fileSize(storePath() + "-wal"), int64_t(WALCheckpointer::workerCheckpointPages) * 4096);
    ASSERT_EQ(fileSize(storePath()), emptySize) << "no save copied the log back into the database";
    ASSERT_TRUE(held.waitForCheckpoint()) << "the long log woke the worker";
    for (auto thread : held.threads())
        EXPECT_NE(thread, std::this_thread::get_id());

    held.release();
    EXPECT_TRUE(RunLoop::runUntil([&] { return fileSize(storePath()) > emptySize + int64_t(saved) * 4000; }, 120))
        << "the worker copied the rows into the database";

    // Closing right after more saves waits for the worker, then makes the last checkpoint.
    ASSERT_TRUE(saveNotes(*context, saved, 300));
    saved += 300;
    context.reset();
    EXPECT_EQ(fileSize(storePath() + "-wal"), -1) << "the closed store left no log";
    auto numbers = reopenedNumbers();
    ASSERT_EQ(numbers.size(), size_t(saved));
    for (int i = 0; i < saved; ++i)
        ASSERT_EQ(numbers[size_t(i)], i);
}

TEST_F(WALCheckpointerTest, aProcessKilledAmidSavesAndCheckpointsLeavesEverySavedRow)
{
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(childStoreVariable, QString::fromStdString(storePath()));
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), { "--gtest_filter=WALCheckpointerTest.childSavesUntilKilled" });
    ASSERT_TRUE(child.waitForStarted());
    // Killed once the worker has started a few checkpoints while the saves go on.
    QByteArray output;
    while (output.count(checkpointMark) < 3 && child.waitForReadyRead(120'000))
        output += child.readAllStandardOutput();
    // (A pid of 0 would be this test's own process group.)
    if (child.state() == QProcess::Running && child.processId() > 0)
        ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());
    output += child.readAllStandardOutput();
    ASSERT_GE(output.count(checkpointMark), 3) << output.toStdString() << child.readAllStandardError().toStdString();

    // The last save the child reported as done.
    int64_t lastSaved = -1;
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith(savedMark))
            lastSaved = line.mid(int(std::strlen(savedMark))).toLongLong();
    }
    ASSERT_GT(lastSaved, 0);
    auto numbers = reopenedNumbers();
    ASSERT_GE(int64_t(numbers.size()), lastSaved + 1);
    for (size_t i = 0; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], int64_t(i)) << "rows are whole and in order";
}

// The child half: saves rows without end, saying after each save the number of the last row it
// holds and at the start of each of the worker's checkpoints, until it is killed.
TEST_F(WALCheckpointerTest, childSavesUntilKilled)
{
    const char* path = std::getenv(childStoreVariable);
    if (!path)
        GTEST_SKIP() << "runs only as the child process of the killed-amid-checkpoints test";
    WALCheckpointer::setBeforeCheckpoint([](const std::string&) {
        std::printf("%s\n", checkpointMark);
        std::fflush(stdout);
    });
    std::string error;
    auto context = ObjectContext::open(path, notesModel(), &error);
    ASSERT_TRUE(context) << error;
    // 80 MB at most, should the worker never start.
    for (int saved = 0; saved < 20'000; saved += 50) {
        ASSERT_TRUE(saveNotes(*context, saved, 50));
        std::printf("%s%d\n", savedMark, saved + 49);
        std::fflush(stdout);
    }
    RunLoop::runUntil([] { return false; }, 300);
    FAIL() << "was not killed";
}

}
