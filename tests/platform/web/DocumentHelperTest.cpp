/*
 * Tests DocumentHelper, the separate process that checks PDFs and converts office documents,
 * together with OfficeDocumentConverter, ConvertedDocumentCache and BackgroundRemoval. Each test
 * issues a request with a completion, then spins RunLoop::runUntil until the completion has run or
 * a wait expires, while TestDriver's manual clock is advanced to cross request deadlines.
 * DocumentHelperTest gives every test a fresh home, stops the shared helper and clears the cache
 * first, so each starts cold. Tests about the program's end rerun this binary as a child on a
 * named home and inspect what it left; the last group runs the real office suite.
 */
#include "platform/web/DocumentHelper.h"
#include "platform/web/DocumentHelperLeftovers.h"
#include "platform/web/DocumentHelperMessage.h"

#include "platform/core/BackgroundRemoval.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/TestDriver.h"
#include "platform/web/ConvertedDocumentCache.h"
#include "platform/web/OfficeDocumentConverter.h"
#include "platform/web/WebView.h"
#include "tests/support/DocumentFixtures.h"
#include "tests/support/Measured.h"
#include "tests/support/StopDocumentHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// What is done to the entries of a folder while it is watched: made, written (or opened for
// writing), moved in or removed; "<event> <name>" each.
class FolderWatch {
public:
    // Watches the folder itself, not its subfolders; if inotify_init1 fails, add_watch fails too
    // and the expectation reports it.
    explicit FolderWatch(const std::string& folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(::inotify_add_watch(m_fd, folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE), 0);
    }
    ~FolderWatch() { ::close(m_fd); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    std::vector<std::string> changes() const
    {
        std::vector<std::string> seen;
        // Aligned so each record can be read in place; one read can return several records.
        alignas(inotify_event) char buffer[4096];
        // The descriptor is non-blocking, so the loop ends when read finds nothing more instead of
        // waiting for new events.
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // The mask is written as its decimal number; a record without a name gets an empty
                // one.
                seen.push_back(std::to_string(event->mask) + " " + (event->len ? event->name : ""));
                // Each record is the fixed header followed by len bytes of padded name.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return seen;
    }

private:
    // Closed by the destructor; copying is deleted so only one object closes it.
    int m_fd;
};

// A line of /proc/PID/<file> that starts with `label`, without the label.
std::string procLine(long long pid, const char* file, const std::string& label)
{
    // A process that has gone, or an unreadable file, reads as empty text, so the answer is an
    // empty string.
    std::istringstream in(FileSystem::readTextFile("/proc/" + std::to_string(pid) + "/" + file).value_or(""));
    for (std::string line; std::getline(in, line);) {
        // rfind from position 0 matches only at the start of the line.
        if (line.rfind(label, 0) == 0)
            return line.substr(label.size());
    }
    return {};
}

// Asks the helper and runs the main loop until it answers or `wait` seconds pass.
std::optional<DocumentHelper::Reply> askHelper(const QStringList& request, double deadline = WebView::pdfCheckSeconds, double wait = 60)
{
    std::optional<DocumentHelper::Reply> reply;
    DocumentHelper::shared().request(request, deadline, [&](const DocumentHelper::Reply& r) { reply = r; });
    // The completion must run later from the run loop; an answer given inside request() would
    // already be set here.
    EXPECT_FALSE(reply) << "never answered inside request()";
    // An empty optional comes back when the wait passes without a reply, and callers turn that
    // into a failed ASSERT.
    RunLoop::runUntil([&] { return reply.has_value(); }, wait);
    return reply;
}

// Stands for the office suite's private view of its installation in a scratch folder: nested
// folders of links to a file outside. Answers the deepest folder.
std::string fillLikeAnInstallationView(const std::string& scratch, const std::string& linkedFile, int folders, int linksPerFolder)
{
    std::string deepest;
    // Each pass sets deepest to the folder just made, so the last one is returned: folders = 3
    // gives part2.
    for (int folder = 0; folder < folders; ++folder) {
        deepest = scratch + "/installation/share/config/part" + std::to_string(folder);
        EXPECT_TRUE(FileSystem::createDirectory(deepest, 0700));
        // Every link leads to linkedFile outside the scratch folder, so tests can check that
        // removing the tree leaves that file in place.
        for (int link = 0; link < linksPerFolder; ++link)
            EXPECT_EQ(::symlink(linkedFile.c_str(), (deepest + "/file" + std::to_string(link)).c_str()), 0);
    }
    return deepest;
}

class DocumentHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        Paths::setHomeDirectory(home());
        // Ends any helper left from an earlier test and empties the cache, so no conversion is
        // answered from a previous test's result.
        DocumentHelper::shared().stop();
        ConvertedDocumentCache::shared().clear();
    }
    void TearDown() override { stopDocumentHelper(); }

    std::string home() const { return m_home.path().toStdString(); }
    std::string path(const std::string& name) const { return FileSystem::join(home(), name); }

    static std::optional<DocumentHelper::Reply> ask(const QStringList& request, double deadline = WebView::pdfCheckSeconds, double wait = 60)
    {
        return askHelper(request, deadline, wait);
    }

    static std::optional<OfficeDocumentConverter::Result> convert(OfficeDocumentConverter& converter, const std::string& document)
    {
        std::optional<OfficeDocumentConverter::Result> result;
        converter.convert(document, [&](const OfficeDocumentConverter::Result& r) { result = r; });
        EXPECT_FALSE(result) << "the completion never runs inside convert()";
        // Up to 600 seconds, room for a cold start of the office suite; an empty result means the
        // completion never came.
        RunLoop::runUntil([&] { return result.has_value(); }, 600);
        return result;
    }

    TestDriver driver;

private:
    QTemporaryDir m_home;
};

TEST_F(DocumentHelperTest, theHelperChecksPdfsInItsOwnProcessUnderItsMemoryLimit)
{
    // Three pages; the reply is expected to carry "3" as its only field.
    ASSERT_TRUE(writeNumberedPdf(path("three.pdf"), 3));
    // A PDF header followed by text and no body, which the helper must refuse.
    ASSERT_TRUE(FileSystem::writeAtomically(path("damaged.pdf"), std::string("%PDF-1.7\nthe rest was lost")));
    auto good = ask({ "check-pdf", QString::fromStdString(path("three.pdf")) });
    ASSERT_TRUE(good);
    EXPECT_EQ(good->outcome, DocumentHelper::Reply::Outcome::Done) << good->failure;
    EXPECT_EQ(good->fields, QStringList { "3" });

    // The helper stays up after answering, in a process other than this test's.
    const long long pid = DocumentHelper::shared().processId();
    ASSERT_GT(pid, 0) << "kept for the next document";
    EXPECT_NE(pid, ::getpid());
    // For the limits file, the rest of the line starts with the soft and then the hard value, read
    // below with >>.
    std::istringstream limit(procLine(pid, "limits", "Max address space"));
    long long soft = 0, hard = 0;
    limit >> soft >> hard;
    EXPECT_EQ(soft, DocumentHelper::memoryLimitBytes);
    EXPECT_EQ(hard, DocumentHelper::memoryLimitBytes) << "the helper cannot raise it";
    struct stat status {};
    // The scratch folder must be private to the user (0700), and the profile's lock file 0600.
    ASSERT_EQ(::stat(DocumentHelper::shared().scratchFolder().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((DocumentHelper::sharedProfileDirectory() + ".lock").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "the profile's lock names the user and the host";

    // Refused, not Failed: the helper answered and is not replaced, as the unchanged process id
    // shows.
    auto damaged = ask({ "check-pdf", QString::fromStdString(path("damaged.pdf")) });
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->outcome, DocumentHelper::Reply::Outcome::Refused);
    EXPECT_EQ(DocumentHelper::shared().processId(), pid) << "a refused document costs no restart";
}

TEST_F(DocumentHelperTest, aDocumentPastItsDeadlineEndsTheHelperAndTheNextGetsAFreshOne)
{
    // A self-referencing PDF keeps the helper busy past any deadline.
    ASSERT_TRUE(writeSelfReferencingPdf(path("loop.pdf")));
    ASSERT_TRUE(writeNumberedPdf(path("one.pdf"), 1));
    std::optional<DocumentHelper::Reply> reply;
    DocumentHelper::shared().request({ "check-pdf", QString::fromStdString(path("loop.pdf")) }, WebView::pdfCheckSeconds,
        [&](const DocumentHelper::Reply& r) { reply = r; });
    // Waits only until the process exists; the request itself is still unanswered.
    ASSERT_TRUE(RunLoop::runUntil([] { return DocumentHelper::shared().processId() != 0; }, 20));
    const long long stuck = DocumentHelper::shared().processId();
    // The helper spins inside the PDF library; the vault's run loop stays free.
    QElapsedTimer answered;
    answered.start();
    bool ran = false;
    // A task posted to the main thread must run within a second while the helper is stuck; how
    // long it took is recorded.
    dispatchAsyncMain([&] { ran = true; });
    ASSERT_TRUE(RunLoop::runUntil([&] { return ran; }, 1.0));
    measured("main_loop_answer_ms", std::to_string(answered.elapsed()));

    // One second short of the deadline on the manual clock there is no reply yet; two more seconds
    // cross it, deadline + 1 in all.
    driver.advance(WebView::pdfCheckSeconds - 1);
    EXPECT_FALSE(reply);
    driver.advance(2);
    ASSERT_TRUE(RunLoop::runUntil([&] { return reply.has_value(); }, 20));
    EXPECT_EQ(reply->outcome, DocumentHelper::Reply::Outcome::Failed);
    EXPECT_FALSE(reply->failure.empty());
    // The old id must vanish; the next request below must start a helper with a different id.
    EXPECT_TRUE(RunLoop::runUntil([&] { return processGone(stuck); }, 20)) << "the stuck helper was ended";

    auto next = ask({ "check-pdf", QString::fromStdString(path("one.pdf")) });
    ASSERT_TRUE(next);
    EXPECT_EQ(next->outcome, DocumentHelper::Reply::Outcome::Done);
    EXPECT_NE(DocumentHelper::shared().processId(), stuck);
}

TEST_F(DocumentHelperTest, cancellingTheDocumentInWorkEndsTheHelperAndSilencesIt)
{
    ASSERT_TRUE(writeSelfReferencingPdf(path("loop.pdf")));
    bool answered = false;
    const uint64_t id = DocumentHelper::shared().request({ "check-pdf", QString::fromStdString(path("loop.pdf")) }, WebView::pdfCheckSeconds,
        [&](const DocumentHelper::Reply&) { answered = true; });
    ASSERT_TRUE(RunLoop::runUntil([] { return DocumentHelper::shared().processId() != 0; }, 20));
    const long long stuck = DocumentHelper::shared().processId();
    // Cancelling the request in work ends the helper; afterwards even crossing the deadline on the
    // manual clock runs no completion.
    DocumentHelper::shared().cancel(id);
    EXPECT_TRUE(RunLoop::runUntil([&] { return processGone(stuck); }, 20));
    driver.advance(WebView::pdfCheckSeconds + 1);
    EXPECT_FALSE(answered);
}

TEST_F(DocumentHelperTest, failuresAreReportedWithoutNamingTheDocument)
{
    struct Case {
        const char* name;
        std::string document;
        std::string program;
    };
    for (const Case& c : { Case { "missing document", path("gone.docx"), {} },
             Case { "no helper program", path("plain.docx"), path("no-such-program") } }) {
        // Rewritten each pass: a file holding only the two letters "PK", so the second case has a
        // document that exists.
        FileSystem::writeAtomically(path("plain.docx"), std::string("PK"));
        // Only the second case swaps the helper program; the default is set back straight after
        // the conversion, before any assertion could return early and leave it swapped.
        if (!c.program.empty())
            DocumentHelper::setProgram(c.program);
        OfficeDocumentConverter converter;
        auto result = convert(converter, c.document);
        DocumentHelper::setProgram({});
        ASSERT_TRUE(result) << c.name;
        EXPECT_FALSE(result->succeeded()) << c.name;
        EXPECT_FALSE(result->error.empty()) << c.name;
        // The error must not contain the file name, "gone.docx" or "plain.docx".
        EXPECT_EQ(result->error.find(FileSystem::lastPathComponent(c.document)), std::string::npos) << c.name;
    }
}

// The scratch folder holds the suite's view of its installation, thousands of entries: however
// the helper ends, the window's thread answers at once and leaves the tree to another thread,
// and the next document gets a helper of its own meanwhile. Removals are held back here, so
// that what the main thread did is seen before any of it is removed.
TEST_F(DocumentHelperTest, everyEndOfTheHelperLeavesItsScratchFolderToAnotherThread)
{
    ASSERT_TRUE(writeSelfReferencingPdf(path("loop.pdf")));
    ASSERT_TRUE(writeNumberedPdf(path("one.pdf"), 1));
    const std::string installed = path("installed-library.so");
    ASSERT_TRUE(FileSystem::writeAtomically(installed, std::string("a file of the installation")));
    using Reply = std::optional<DocumentHelper::Reply>;
    struct Case {
        const char* name;
        // Ends the helper one way; reply is the loop's own optional passed by reference, so waits
        // inside see the completion fill it.
        std::function<void(uint64_t request, const Reply& reply)> end;
    };
    const Case cases[] = {
        { "Back while the document is prepared", [](uint64_t request, const Reply&) { DocumentHelper::shared().cancel(request); } },
        { "its deadline",
            [this](uint64_t, const Reply& reply) {
                // Crossing the deadline by one second makes the helper fail the request and end.
                driver.advance(WebView::pdfCheckSeconds + 1);
                ASSERT_TRUE(RunLoop::runUntil([&] { return reply.has_value(); }, 20));
            } },
        { "a crash",
            [](uint64_t, const Reply& reply) {
                ::kill(pid_t(DocumentHelper::shared().processId()), SIGKILL);
                ASSERT_TRUE(RunLoop::runUntil([&] { return reply.has_value(); }, 20));
            } },
        { "a stop, as the program's end makes", [](uint64_t, const Reply&) { DocumentHelper::shared().stop(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reply reply;
        const uint64_t request = DocumentHelper::shared().request({ "check-pdf", QString::fromStdString(path("loop.pdf")) },
            WebView::pdfCheckSeconds, [&](const DocumentHelper::Reply& r) { reply = r; });
        // The scratch folder is known once the process exists; it then gets three folders of two
        // links each, the deepest holding file0 and file1.
        ASSERT_TRUE(RunLoop::runUntil([] { return DocumentHelper::shared().processId() != 0; }, 20));
        const std::string scratch = DocumentHelper::shared().scratchFolder();
        const std::string deepest = fillLikeAnInstallationView(scratch, installed, 3, 2);

        // Held removals stay queued, so anything gone from the tree after the end would have been
        // removed on the main thread.
        BackgroundRemoval::setHeld(true);
        c.end(request, reply);
        // Whichever way it ends, the helper is forgotten at once: its id is back to 0 before any
        // removal has run.
        EXPECT_EQ(DocumentHelper::shared().processId(), 0);
        bool answered = false;
        // A posted task running shows the main thread is free right after the end.
        dispatchAsyncMain([&] { answered = true; });
        ASSERT_TRUE(RunLoop::runUntil([&] { return answered; }, 20));
        EXPECT_TRUE(FileSystem::exists(deepest + "/file1")) << "the main thread answered and removed nothing";

        // The next request must not wait for the old folder to go, and it gets a folder of its
        // own.
        auto next = ask({ "check-pdf", QString::fromStdString(path("one.pdf")) });
        ASSERT_TRUE(next);
        EXPECT_EQ(next->outcome, DocumentHelper::Reply::Outcome::Done) << next->failure;
        const std::string nextScratch = DocumentHelper::shared().scratchFolder();
        EXPECT_NE(nextScratch, scratch);

        // Releasing the hold lets the queued removal take the old folder.
        BackgroundRemoval::setHeld(false);
        EXPECT_TRUE(RunLoop::runUntil([&] { return !FileSystem::exists(scratch); }, 60)) << "removed on its own";
        EXPECT_TRUE(FileSystem::isDirectory(nextScratch)) << "the new helper's folder is not the old one's";
        EXPECT_TRUE(FileSystem::exists(installed)) << "the links went, not what they lead to";
        // Stops the helper and waits for every removal, so the next case starts with no helper and
        // an empty queue.
        DocumentHelper::shared().stop();
        ASSERT_TRUE(RunLoop::runUntil([] { return BackgroundRemoval::pendingCount() == 0; }, 60));
    }
}

// The end of the program with the helper at work or its folder still being removed: each case
// runs in a child process (this test binary again, on a home the parent looks at afterwards),
// whose main ends the workers as every program does.
constexpr const char* kEndHomeVariable = "QV_DOCUMENT_HELPER_END_HOME";
// Generous: a child under sanitizers on a busy machine.
constexpr int kChildDeadlineMs = 120'000;

// Runs one test of this binary as a child program on a fresh home, named to it in
// `homeVariable`; once the child has ended (its main ends the workers), its tmp/ is empty.
void expectTemporaryFolderEmptyAfterChild(const char* homeVariable, const char* child, int deadlineMs)
{
    // A fresh home for each child, removed when this function returns.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(homeVariable, home.path());
    process.setProcessEnvironment(environment);
    // Merged output, so the child's test summary and any diagnostics land in one string for the
    // failure messages.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The filter names exactly one test of this same binary.
    process.start(QCoreApplication::applicationFilePath(), { QString("--gtest_filter=") + child });
    // A child still running at the deadline fails here.
    ASSERT_TRUE(process.waitForFinished(deadlineMs));
    const std::string output = process.readAll().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(process.exitCode(), 0) << output;
    // A child that skipped prints no passed test, so this also shows the home variable reached it.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    // The tmp folder under the child's home must exist and be empty once the child has ended.
    const std::string temporary = home.filePath("tmp").toStdString();
    ASSERT_TRUE(FileSystem::isDirectory(temporary));
    EXPECT_EQ(FileSystem::listDirectory(temporary), std::vector<std::string> {}) << "nothing of the documents outlived the program";
}

// In the child: a warm helper whose scratch folder is about as large as the suite's view.
void startHelperWithALargeScratchFolder()
{
    // Callers check that the variable is set before calling.
    const std::string home = std::getenv(kEndHomeVariable);
    Paths::setHomeDirectory(home);
    ASSERT_TRUE(writeNumberedPdf(home + "/one.pdf", 1));
    auto reply = askHelper({ "check-pdf", QString::fromStdString(home + "/one.pdf") });
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->outcome, DocumentHelper::Reply::Outcome::Done) << reply->failure;
    // 324 folders of 8 links each, 2592 links in all, leading to the PDF in the home.
    fillLikeAnInstallationView(DocumentHelper::shared().scratchFolder(), home + "/one.pdf", 324, 8);
}

TEST(DocumentHelperEndChild, leavesTheHelperRunning)
{
    if (!std::getenv(kEndHomeVariable))
        GTEST_SKIP() << "runs only as the child of DocumentHelperEnd";
    // Returns with the helper alive and its large folder in place; ending both is left to the end
    // of the child program.
    startHelperWithALargeScratchFolder();
}

TEST(DocumentHelperEndChild, leavesItsScratchFolderBeingRemoved)
{
    if (!std::getenv(kEndHomeVariable))
        GTEST_SKIP() << "runs only as the child of DocumentHelperEnd";
    startHelperWithALargeScratchFolder();
    // Held until the end begins: the removal is surely still to do when main ends the workers.
    BackgroundRemoval::setHeld(true);
    DocumentHelper::shared().stop();
    // The one removal, of the stopped helper's folder, is queued and still held when the test
    // returns.
    EXPECT_EQ(BackgroundRemoval::pendingCount(), 1);
}

TEST(DocumentHelperEnd, nothingOfTheHelperIsLeftOnceTheProgramHasEnded)
{
    // Inside a child this parent test skips, so it never starts children of its own.
    if (std::getenv(kEndHomeVariable))
        GTEST_SKIP() << "the parent's test";
    // Each child runs in its own process with its own home, one after another.
    for (const char* child : { "DocumentHelperEndChild.leavesTheHelperRunning", "DocumentHelperEndChild.leavesItsScratchFolderBeingRemoved" }) {
        SCOPED_TRACE(child);
        expectTemporaryFolderEmptyAfterChild(kEndHomeVariable, child, kChildDeadlineMs);
    }
}

// The end of the program right after Back from an office document: the viewer that was left
// lives on until its screen's animation ends, and so does its web view with the converter's
// folder, past the end of a program ended meanwhile. Each case runs in a child process (this
// test binary again), whose main ends the workers as every program does, with the web view
// kept past that end.
constexpr const char* kConversionEndHomeVariable = "QV_CONVERSION_END_HOME";

std::shared_ptr<WebView>& viewKeptPastTheEnd()
{
    // A heap object that is never deleted, so no static destructor runs for it and the web view it
    // holds outlives main and the end of the workers.
    static auto* view = new std::shared_ptr<WebView>;
    return *view;
}

// In the child: a web view loading a Word document of the home, kept past the end.
WebView& loadWordDocumentInAKeptView()
{
    const std::string home = std::getenv(kConversionEndHomeVariable);
    Paths::setHomeDirectory(home);
    const std::string document = home + "/Minutes.docx";
    EXPECT_TRUE(writeNumberedDocx(document, 2));
    // A 320 x 416 web view; the two-page document is loaded through its file URL.
    viewKeptPastTheEnd() = std::make_shared<WebView>(QRectF(0, 0, 320, 416));
    viewKeptPastTheEnd()->loadRequest(QUrl::fromLocalFile(QString::fromStdString(document)));
    return *viewKeptPastTheEnd();
}

TEST(ConvertedDocumentLibreOfficeEndChild, backFromAShownDocument)
{
    if (!std::getenv(kConversionEndHomeVariable))
        GTEST_SKIP() << "runs only as the child of ConvertedDocumentLibreOfficeEnd";
    WebView& view = loadWordDocumentInAKeptView();
    // Ends when the PDF is shown or loading stops without one; the next assertion tells which.
    ASSERT_TRUE(RunLoop::runUntil([&] { return view.pdfContent() != nullptr || !view.isLoading(); }, 600));
    ASSERT_TRUE(view.pdfContent()) << "converted and shown";
    ASSERT_TRUE(FileSystem::exists(view.conversionFolder() + "/output/Minutes.pdf"));
    // Back after showing: the load stops while the converted PDF still sits in the view's
    // conversion folder.
    view.stopLoading();
}

TEST(ConvertedDocumentLibreOfficeEndChild, backWhileTheDocumentIsPrepared)
{
    if (!std::getenv(kConversionEndHomeVariable))
        GTEST_SKIP() << "runs only as the child of ConvertedDocumentLibreOfficeEnd";
    WebView& view = loadWordDocumentInAKeptView();
    ASSERT_TRUE(RunLoop::runUntil([] { return DocumentHelper::shared().processId() != 0; }, 60));
    // The helper runs and the output folder exists but no PDF is waited for, so the stop comes
    // while the document is still being converted.
    ASSERT_TRUE(FileSystem::isDirectory(view.conversionFolder() + "/output"));
    view.stopLoading();
}

TEST(ConvertedDocumentLibreOfficeEndChild, endWhileTheDocumentIsPrepared)
{
    if (!std::getenv(kConversionEndHomeVariable))
        GTEST_SKIP() << "runs only as the child of ConvertedDocumentLibreOfficeEnd";
    WebView& view = loadWordDocumentInAKeptView();
    ASSERT_TRUE(RunLoop::runUntil([] { return DocumentHelper::shared().processId() != 0; }, 60));
    ASSERT_TRUE(FileSystem::isDirectory(view.conversionFolder() + "/output"));
    // Left loading: the program ends with the conversion still in work.
    EXPECT_TRUE(view.isLoading());
}

TEST(ConvertedDocumentLibreOfficeEnd, nothingOfAConvertedDocumentIsLeftOnceTheProgramHasEnded)
{
    if (std::getenv(kConversionEndHomeVariable))
        GTEST_SKIP() << "the parent's test";
    // The three ways a shown or pending conversion meets the end of the program, one child each.
    for (const char* child : { "ConvertedDocumentLibreOfficeEndChild.backFromAShownDocument",
             "ConvertedDocumentLibreOfficeEndChild.backWhileTheDocumentIsPrepared",
             "ConvertedDocumentLibreOfficeEndChild.endWhileTheDocumentIsPrepared" }) {
        SCOPED_TRACE(child);
        // The office suite's cold start under sanitizers on a busy machine.
        expectTemporaryFolderEmptyAfterChild(kConversionEndHomeVariable, child, 600'000);
    }
}

// Runs the real office suite: a cold start on a busy machine takes a while.
class DocumentHelperLibreOfficeTest : public DocumentHelperTest { };

TEST_F(DocumentHelperLibreOfficeTest, theOfficeSuiteStaysWarmAndAConvertedDocumentComesBackFromTheCache)
{
    const std::string folder = path("Library/Quelvarin/MS Word");
    ASSERT_TRUE(FileSystem::createDirectory(folder));
    // File names that start with a dash and hold spaces and a '#'; each must still convert and
    // give a PDF of the same name.
    const std::string first = FileSystem::join(folder, "-rf report.docx");
    const std::string second = FileSystem::join(folder, "minutes #2.docx");
    ASSERT_TRUE(writeNumberedDocx(first, 2));
    ASSERT_TRUE(writeNumberedDocx(second, 3));

    struct Step {
        const char* name;
        const std::string& document;
    };
    long long helper = 0;
    // The third step repeats the first document, which the cache can answer.
    for (const Step& step : { Step { "cold", first }, Step { "warm", second }, Step { "again", first } }) {
        QElapsedTimer timer;
        timer.start();
        std::string folderOfConversion;
        {
            OfficeDocumentConverter converter;
            auto result = convert(converter, step.document);
            ASSERT_TRUE(result) << step.name;
            ASSERT_TRUE(result->succeeded()) << step.name << ": " << result->error;
            measured(std::string(step.name) + "_ms", std::to_string(timer.elapsed()));
            folderOfConversion = converter.privateFolder();
            // For "minutes #2.docx" the expected path is the private folder's output/minutes
            // #2.pdf.
            EXPECT_EQ(result->pdfPath,
                FileSystem::join(folderOfConversion, "output/" + FileSystem::deletingPathExtension(FileSystem::lastPathComponent(step.document)) + ".pdf"));
            EXPECT_TRUE(FileSystem::exists(result->pdfPath)) << step.name;
            struct stat status {};
            ASSERT_EQ(::stat(folderOfConversion.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 0777, 0700u);
            // The private folder's path must begin with the temporary directory's path.
            EXPECT_EQ(folderOfConversion.rfind(Paths::temporaryDirectory(), 0), 0u) << "inside the application's home";
        }
        EXPECT_FALSE(FileSystem::exists(folderOfConversion)) << step.name << ": removed with the converter";
        // The first step records the helper's id; every later step must find the same process.
        if (!helper)
            helper = DocumentHelper::shared().processId();
        EXPECT_EQ(DocumentHelper::shared().processId(), helper) << step.name << ": one helper for every document";
        // Records the helper's peak memory after each step.
        measured(std::string(step.name) + "_helper_peak_MB", std::to_string(residentMegabytes("VmHWM:", helper)));
    }
    // Converted results were kept in the cache.
    EXPECT_GT(ConvertedDocumentCache::shared().sizeBytes(), 0);

    // A later run starts the suite again over the profile the first one left.
    DocumentHelper::shared().stop();
    // With no helper and an empty cache, this conversion starts the suite again over the profile
    // that already exists.
    ConvertedDocumentCache::shared().clear();
    OfficeDocumentConverter converter;
    auto again = convert(converter, first);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->succeeded()) << again->error;
    // The suite writes this report when it runs its graphics self-tests, which take longer than
    // the rest of its start and tell a converter nothing.
    const std::string selfTests = FileSystem::join(DocumentHelper::sharedProfileDirectory(), "user/GraphicsRenderTests.log");
    // The profile's user folder exists, yet neither start wrote the self-test report.
    EXPECT_TRUE(FileSystem::exists(FileSystem::join(DocumentHelper::sharedProfileDirectory(), "user")));
    EXPECT_FALSE(FileSystem::exists(selfTests)) << "neither start ran the graphics self-tests";
}

TEST_F(DocumentHelperLibreOfficeTest, everyOfficeKindShowsItsFirstPageAndNothingIsWrittenBesideIt)
{
    const std::string folder = path("Library/Quelvarin/Mixed");
    ASSERT_TRUE(FileSystem::createDirectory(folder));
    // Every fixture is copied in before the watch starts, so the copies are not counted as
    // changes.
    for (const OfficeFixture& fixture : officeFixtures())
        ASSERT_TRUE(QFile::copy(QString::fromStdString(officeFixturePath(fixture)), QString::fromStdString(FileSystem::join(folder, fixture.fileName))));
    const FolderWatch watch(folder);

    long long helper = 0;
    for (const OfficeFixture& fixture : officeFixtures()) {
        SCOPED_TRACE(fixture.fileName);
        OfficeDocumentConverter converter;
        auto result = convert(converter, FileSystem::join(folder, fixture.fileName));
        ASSERT_TRUE(result);
        ASSERT_TRUE(result->succeeded()) << result->error;
        QPdfDocument pdf(nullptr);
        ASSERT_EQ(pdf.load(QString::fromStdString(result->pdfPath)), QPdfDocument::Error::None);
        ASSERT_GE(pdf.pageCount(), 1);
        // Text of page 0 only.
        const QString firstPage = pdf.getAllText(0).text();
        EXPECT_TRUE(firstPage.contains(QString::fromUtf8(fixture.firstPageWord))) << firstPage.toStdString();
        // Where a fixture sets joinedCells, the first page must not contain that text, so the
        // cells are expected to come out separate.
        if (fixture.joinedCells) {
            EXPECT_FALSE(firstPage.contains(QString::fromUtf8(fixture.joinedCells))) << "cut into cells: " << firstPage.toStdString();
        }
        if (!helper)
            helper = DocumentHelper::shared().processId();
        EXPECT_EQ(DocumentHelper::shared().processId(), helper) << "one warm helper for every kind";
    }
    // Nothing was created, written, moved in or removed in the documents' folder during all the
    // conversions.
    EXPECT_EQ(watch.changes(), std::vector<std::string> {}) << "no lock, backup or write beside the documents";

    const std::string scratch = DocumentHelper::shared().scratchFolder();
    ASSERT_FALSE(scratch.empty());
    ASSERT_TRUE(FileSystem::exists(DocumentHelper::sharedProfileSuiteLock())) << "the suite locks the profile it uses";
    // Removing leftovers while the helper runs must keep its lock and its scratch folder.
    DocumentHelperLeftovers::remove();
    EXPECT_TRUE(FileSystem::exists(DocumentHelper::sharedProfileSuiteLock())) << "a living helper's lock is kept";
    EXPECT_TRUE(FileSystem::exists(scratch));
    // Stopping takes the scratch folder away off the main thread, hence the wait; both lock files
    // must then be gone and the installed program must remain.
    DocumentHelper::shared().stop();
    EXPECT_TRUE(RunLoop::runUntil([&] { return !FileSystem::exists(scratch); }, 60)) << "the scratch folder goes with the helper";
    EXPECT_FALSE(FileSystem::exists(DocumentHelper::sharedProfileDirectory() + ".lock"));
    EXPECT_FALSE(FileSystem::exists(DocumentHelper::sharedProfileSuiteLock())) << "the suite's lock goes with the helper";
    EXPECT_TRUE(FileSystem::exists("/usr/lib/libreoffice/program/soffice")) << "the installation's private view went, not the installation";
}

TEST_F(DocumentHelperLibreOfficeTest, noDocumentEndsTheHelper)
{
    // Reads a fixture by name; a missing one reads as empty.
    const auto fixture = [](const char* name) { return FileSystem::readTextFile(officeFixturePath({ name, "" })).value_or(""); };
    // 5000 bytes of a fixed pattern with no file format, the same on every run.
    std::string noise(5000, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    struct Case {
        const char* name;
        const char* fileName;
        std::string contents;
    };
    // Contents that do not match their extension, truncated files and an empty one; only the
    // helper's survival is checked, not whether each converts.
    const Case cases[] = {
        { "noise as a Word document", "noise.docx", noise },
        { "noise as a workbook", "noise.xls", noise },
        { "a DIF table as a workbook", "table.xls", "TABLE\n0,1\n\"\"\nDATA\n0,0\n\"\"\n-1,0\nBOT\n1,0\n\"Cell\"\n-1,0\nEOD\n" },
        { "an empty workbook", "empty.xlsx", "" },
        { "a cut-off workbook", "cut.xlsx", fixture("sums.xlsx").substr(0, 300) },
        { "a cut-off old Word document", "cut.doc", fixture("letter.doc").substr(0, 3000) },
        { "plain text as a Word document", "note.docx", "Just a note\nand a second line\n" },
        { "plain text as an old Word document", "note.doc", "Just a note\n" },
        { "values as a presentation", "values.ppt", "Date,Payee\n2024-01-02,Grocer\n" },
        { "a web page as an old Word document", "page.doc", "<html><body><p>A page</p></body></html>" },
        { "a SYLK sheet as a workbook", "sylk.xls", "ID;P\nC;Y1;X1;K\"Cell\"\nE\n" },
    };
    // The first case records the helper; every later case must find the same process.
    long long helper = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(FileSystem::writeAtomically(path(c.fileName), c.contents));
        OfficeDocumentConverter converter;
        auto result = convert(converter, path(c.fileName));
        ASSERT_TRUE(result);
        if (!helper)
            helper = DocumentHelper::shared().processId();
        EXPECT_NE(helper, 0);
        EXPECT_EQ(DocumentHelper::shared().processId(), helper) << "the helper lives on: " << result->error;
    }
    // A real letter after all that input must still convert, in the same helper.
    OfficeDocumentConverter converter;
    auto letter = convert(converter, officeFixturePath({ "letter.docx", "" }));
    ASSERT_TRUE(letter);
    EXPECT_TRUE(letter->succeeded()) << letter->error;
    EXPECT_EQ(DocumentHelper::shared().processId(), helper);
}

// The suite asks for the password of a document saved with one; the helper declines (it never
// tries one) and says so, which a damaged document never makes it say.
TEST_F(DocumentHelperLibreOfficeTest, aDocumentSavedWithAPasswordIsReportedAsProtectedAndADamagedOneIsNot)
{
    const auto fixture = [](const char* name) { return FileSystem::readTextFile(officeFixturePath({ name, "" })).value_or(""); };
    const std::string sums = fixture("sums.xlsx");
    struct Case {
        const char* fileName;
        std::string contents;
        bool passwordProtected;
    };
    // Two fixtures saved with a password, and a workbook cut to half its size.
    const Case cases[] = {
        { "budget-protected.xls", fixture("budget-protected.xls"), true },
        { "letter-protected.doc", fixture("letter-protected.doc"), true },
        { "cut-off.xlsx", sums.substr(0, sums.size() / 2), false },
    };
    long long helper = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        ASSERT_TRUE(FileSystem::writeAtomically(path(c.fileName), c.contents));
        OfficeDocumentConverter converter;
        auto result = convert(converter, path(c.fileName));
        ASSERT_TRUE(result);
        // None converts; only the password-protected ones are flagged, and no error contains the
        // file name.
        EXPECT_FALSE(result->succeeded());
        EXPECT_EQ(result->passwordProtected, c.passwordProtected) << result->error;
        EXPECT_EQ(result->error.find(c.fileName), std::string::npos);
        if (!helper)
            helper = DocumentHelper::shared().processId();
        EXPECT_EQ(DocumentHelper::shared().processId(), helper) << "the helper lives on";
    }
}

TEST_F(DocumentHelperLibreOfficeTest, theHelperEndsCleanlyWhenItsInputClosesAfterOfficeDocuments)
{
    // Run directly, as the vault's side would end it in order: by closing its input.
    const std::string scratch = path("scratch");
    // A private scratch folder, handed to the child as TMPDIR.
    ASSERT_TRUE(FileSystem::createDirectory(scratch, 0700));
    // Files go to the helper as fully encoded file URLs, so spaces and other special characters
    // arrive escaped.
    const auto url = [](const std::string& file) { return QUrl::fromLocalFile(QString::fromStdString(file)).toString(QUrl::FullyEncoded); };
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", QString::fromStdString(scratch));
    helper.setProcessEnvironment(environment);
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The only argument is the URL of the profile folder, here a fresh path in the home.
    helper.start(QString::fromStdString(DocumentHelper::program()), { url(path("profile")) });
    ASSERT_TRUE(helper.waitForStarted(60000));

    // The buffer outlives each document, so bytes that arrive past one reply stay for the next
    // take().
    QByteArray buffer;
    for (const OfficeFixture& fixture : officeFixtures()) {
        const std::string name = fixture.fileName;
        // Only three fixtures are converted: one Word document, one workbook and one presentation.
        if (name != "letter.docx" && name != "sums.xlsx" && name != "slides.pptx")
            continue;
        helper.write(DocumentHelperMessage::encode({ "convert", url(officeFixturePath(fixture)), url(path(name + ".pdf")) }));
        QStringList reply;
        // take() reports Incomplete until a whole message is in the buffer; each wait allows ten
        // minutes.
        while (DocumentHelperMessage::take(buffer, reply) == DocumentHelperMessage::Take::Incomplete) {
            ASSERT_TRUE(helper.waitForReadyRead(600000)) << name << ": no reply";
            buffer += helper.readAllStandardOutput();
        }
        EXPECT_EQ(reply, QStringList { "ok" }) << name;
    }
    // Closing the helper's input asks it to end; it must then exit normally, with code 0, within a
    // minute.
    helper.closeWriteChannel();
    ASSERT_TRUE(helper.waitForFinished(60000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit) << "the office suite's teardown did not run";
    EXPECT_EQ(helper.exitCode(), 0);
}

TEST_F(DocumentHelperLibreOfficeTest, aZipBombEndsAtTheHelpersMemoryLimit)
{
    const std::string bomb = path("bomb.docx");
    ASSERT_TRUE(writeZipBombDocx(bomb));
    // The document on disk stays under 1 MiB.
    ASSERT_LT(FileSystem::fileSize(bomb).value_or(0), 1024 * 1024);
    QElapsedTimer timer;
    timer.start();
    // Sampled on every poll of the run loop wait below, so the peaks cover the whole conversion.
    ProcessPeaks helperPeaks;
    {
        OfficeDocumentConverter converter;
        std::optional<OfficeDocumentConverter::Result> result;
        converter.convert(bomb, [&](const OfficeDocumentConverter::Result& r) { result = r; });
        RunLoop::runUntil([&] {
            helperPeaks.sample(DocumentHelper::shared().processId());
            return result.has_value();
        }, 600);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->succeeded());
        EXPECT_FALSE(result->error.empty());
    }
    measured("bomb_ms", std::to_string(timer.elapsed()));
    measured("helper_peak_resident_MB", std::to_string(helperPeaks.residentMegabytes));
    measured("helper_peak_address_space_MB", std::to_string(helperPeaks.addressSpaceMegabytes));
    // A positive resident peak shows the helper was sampled at least once while it worked.
    EXPECT_GT(helperPeaks.residentMegabytes, 0);
    // The peak address space in MiB, turned back into bytes, must not pass the helper's memory
    // limit.
    EXPECT_LE(helperPeaks.addressSpaceMegabytes * 1024 * 1024, double(DocumentHelper::memoryLimitBytes));
}

// Started as "QUELVARIN_HOME=qv quelvarin" from the folder holding qv: the helper must get
// absolute addresses, or the suite finds no profile and shows no office document at all.
TEST_F(DocumentHelperLibreOfficeTest, aWorkbookOpensWithARelativeHome)
{
    // Moves the working folder to `parent` and sets the home variable to the relative "qv" for the
    // test's length; the destructor puts both back.
    struct RelativeHome {
        std::filesystem::path workingFolder = std::filesystem::current_path();
        // Any earlier value is kept and set back by the destructor; with none, the variable is
        // unset again.
        std::optional<std::string> saved = std::getenv("QUELVARIN_HOME") ? std::optional<std::string>(std::getenv("QUELVARIN_HOME")) : std::nullopt;
        RelativeHome(const std::string& parent)
        {
            std::filesystem::current_path(parent);
            ::setenv("QUELVARIN_HOME", "qv", 1);
            // Drops the home set in SetUp so the check below sees the home read from the variable.
            Paths::setHomeDirectory({});
        }
        ~RelativeHome()
        {
            std::filesystem::current_path(workingFolder);
            if (saved)
                ::setenv("QUELVARIN_HOME", saved->c_str(), 1);
            else
                ::unsetenv("QUELVARIN_HOME");
        }
    } relative(home());
    // The relative "qv" must already resolve to an absolute path inside the test's home.
    EXPECT_EQ(Paths::homeDirectory(), path("qv"));

    // The library folder lies under that resolved home, so the workbook is reached through the
    // relative setting.
    const std::string folder = FileSystem::join(Paths::libraryDirectory(), "Quelvarin/MS Excel");
    ASSERT_TRUE(FileSystem::createDirectory(folder));
    const std::string workbook = FileSystem::join(folder, "sums.xlsx");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(officeFixturePath({ "sums.xlsx", "" })), QString::fromStdString(workbook)));
    OfficeDocumentConverter converter;
    auto result = convert(converter, workbook);
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->succeeded()) << result->error;
    QPdfDocument pdf(nullptr);
    ASSERT_EQ(pdf.load(QString::fromStdString(result->pdfPath)), QPdfDocument::Error::None);
    // The first page of the converted workbook contains the word "Revenue".
    EXPECT_TRUE(pdf.getAllText(0).text().contains("Revenue"));
    // The helper's profile was made inside the resolved home.
    EXPECT_TRUE(FileSystem::isDirectory(FileSystem::join(DocumentHelper::sharedProfileDirectory(), "user"))) << "the profile inside the home";
}

} // namespace
