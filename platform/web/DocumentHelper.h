#pragma once

// The vault's side of its document helper (the program quelvarin-documents): one helper
// process per vault process, started on the first request and kept warm between documents,
// so the office suite inside it starts once.
//
// Everything a hostile document could turn into a hang, a crash or unbounded memory happens in
// the helper: it runs in a process group of its own under an address-space limit
// (memoryLimitBytes), dies with the vault, and every request has a deadline. A request that
// passes its deadline, or whose document crashes the helper or exhausts its memory, fails with
// a plain error and costs that one document: the helper is ended and the next request starts
// a fresh one. The vault never waits for the helper; replies arrive on the main run loop.
//
// Requests run one at a time in the order they were made. Cancelling the request the helper
// is working on ends the helper, so a document left behind stops using the machine at once.
//
// The helper gets a private scratch folder (mode 0700, under the app's tmp/), removed off the
// main thread when the helper is stopped (BackgroundRemoval, joined before the program ends;
// at the next launch when the vault was killed: DocumentHelperLeftovers),
// and the office profile under Library/Caches while no other helper holds it (a fresh one in
// the scratch folder otherwise).

#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QLockFile;
class QProcess;
class QTemporaryDir;
class Timer;

class DocumentHelper {
public:
    // Address space the helper may use. The office suite takes about 400 MB of it when warm;
    // a document that needs more than the rest is not one a phone would open either.
    static constexpr long long memoryLimitBytes = 1LL << 30;

    struct Reply {
        // Done: the helper answered "ok"; Refused: it answered "error" (the document is bad);
        // Failed: it passed its deadline, ended or could not be started (`failure` says which).
        enum class Outcome { Done, Refused, Failed };
        Outcome outcome { Outcome::Failed };
        // The reply's fields after "ok" or "error".
        QStringList fields;
        std::string failure;
    };
    using Completion = std::function<void(const Reply&)>;

    static DocumentHelper& shared();

    // The helper program: the one set by tests, else quelvarin-documents beside the running
    // program, else the one of the build tree.
    static std::string program();
    static void setProgram(const std::string& program);
    // The reused office profile.
    static std::string sharedProfileDirectory();
    // The lock the office suite itself puts into a profile it uses, naming the login and the
    // host. The suite never removes it, as the helper never lets it end in order: it goes
    // with the helper (and at launch, when the helper did not get to remove it).
    static std::string sharedProfileSuiteLock();
    static void removeSharedProfileSuiteLock();

    // Queues a request; the completion runs on the main thread on a later run-loop turn,
    // unless the request is cancelled first. Answers the request's id.
    uint64_t request(QStringList fields, double deadlineSeconds, Completion completion);
    void cancel(uint64_t id);
    // Ends the helper; requests in flight or queued fail.
    void stop();

    // The helper's process id while it runs, else 0.
    long long processId() const;
    // The helper's scratch folder while it runs.
    std::string scratchFolder() const;

private:
    struct Pending {
        uint64_t id { 0 };
        QStringList fields;
        double deadlineSeconds { 0 };
        Completion completion;
    };

    DocumentHelper() = default;
    ~DocumentHelper();
    void sendNext();
    bool startProcess();
    QString profileUrl();
    void readReplies();
    void processEnded();
    void endProcess();
    void finishCurrent(Reply reply);

    std::deque<Pending> m_queue;
    std::optional<Pending> m_current;
    // Requests whose completion is posted but has not run yet.
    std::set<uint64_t> m_undelivered;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<QLockFile> m_profileLock;
    std::shared_ptr<Timer> m_deadline;
    QByteArray m_buffer;
    uint64_t m_nextId { 1 };
};
