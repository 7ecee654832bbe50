/*
 * Tests OfficeDocumentConverter against a shell script that stands in for the office suite,
 * written into a temporary home. SetUp installs the script through setProgram and exports the log
 * folder and a one-page PDF in environment variables, which the script reads. Each test starts a
 * conversion, spins the run loop until the completion arrives, and then reads back the arguments
 * and scratch folder the script logged. The checks cover where the output goes and its folder's
 * permissions, error text that omits the document's name, killing the process and its helper at
 * the timeout, and a separate profile when two conversions overlap.
 */
#include "platform/web/OfficeDocumentConverter.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/TestDriver.h"
#include "tests/support/DocumentFixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Stands in for the office suite: writes down its arguments and its scratch folder, then acts
// on the document's name: "slow" never finishes on its own (and starts a helper process, as
// the suite does), "silent" exits without output, anything else gets a PDF in --outdir.
const char* const fakeSuite = R"(#!/bin/sh
log="$FAKE_OFFICE_LOG"
outdir=""
previous=""
for argument; do
  [ "$previous" = "--outdir" ] && outdir="$argument"
  previous="$argument"
  document="$argument"
done
name=$(basename "$document")
printf '%s\n' "$@" > "$log/arguments-$name"
printf '%s\n' "$TMPDIR" > "$log/scratch-$name"
case "$name" in
  *slow*) sleep 600 & echo $! > "$log/helper-$name"; wait ;;
  *silent*) exit 0 ;;
  *) cp "$FAKE_OFFICE_PDF" "$outdir/${name%.*}.pdf" ;;
esac
)";

// Gone, or a zombie that nobody reaps in a container without an init process.
bool processGone(pid_t pid)
{
    // Signal 0 delivers nothing and only tests whether the pid exists, so a failure means the
    // process is gone.
    if (::kill(pid, 0) != 0)
        return true;
    // A process that has exited but was never reaped still answers kill, so its state letter is
    // read from /proc instead.
    std::string status = FileSystem::readTextFile("/proc/" + std::to_string(pid) + "/stat").value_or("");
    // The command name in parentheses may itself hold ')' or spaces, so the last ')' is used, and
    // the state is two characters on: "1234 (sleep) Z ..." gives 'Z'. An unreadable or short
    // status counts as still running.
    const size_t end = status.rfind(')');
    return end != std::string::npos && end + 2 < status.size() && status[end + 2] == 'Z';
}

class OfficeDocumentConverterTest : public ::testing::Test {
protected:
    // Points the application's home at the temporary folder, so the converter's private folders
    // are created inside it. The script is then made executable by its owner; without chmod the
    // launch would fail just like the missing-program case.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        Paths::setHomeDirectory(home());
        log = FileSystem::join(home(), "log");
        ASSERT_TRUE(FileSystem::createDirectory(log));
        const std::string suite = FileSystem::join(home(), "fake-soffice");
        ASSERT_TRUE(FileSystem::writeAtomically(suite, std::string(fakeSuite)));
        ::chmod(suite.c_str(), 0700);
        const std::string pdf = FileSystem::join(home(), "fixture.pdf");
        ASSERT_TRUE(writeNumberedPdf(pdf, 1));
        // The script reads these to learn where to log and which PDF to copy as its output.
        qputenv("FAKE_OFFICE_LOG", QByteArray::fromStdString(log));
        qputenv("FAKE_OFFICE_PDF", QByteArray::fromStdString(pdf));
        OfficeDocumentConverter::setProgram(suite);
    }

    void TearDown() override
    {
        // Resetting the program means no later test launches a script whose folder has been
        // deleted.
        OfficeDocumentConverter::setProgram({});
        qunsetenv("FAKE_OFFICE_LOG");
        qunsetenv("FAKE_OFFICE_PDF");
    }

    std::string home() const { return m_home.path().toStdString(); }

    // A document in the vault's place, named as asked.
    std::string document(const std::string& name)
    {
        // The folder name holds a space, so the converter receives an absolute path with spaces in
        // it. The content "PK" is never read by the fake suite.
        const std::string folder = FileSystem::join(home(), "Library/Quelvarin/MS Word");
        FileSystem::createDirectory(folder);
        const std::string path = FileSystem::join(folder, name);
        EXPECT_TRUE(FileSystem::writeAtomically(path, std::string("PK")));
        return path;
    }

    std::vector<std::string> lines(const std::string& path) const
    {
        std::vector<std::string> result;
        std::istringstream in(FileSystem::readTextFile(path).value_or(""));
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    }

    // Returns an empty optional if the completion has not come within the given seconds. The
    // EXPECT checks that convert() defers the completion rather than calling it before it returns.
    static std::optional<OfficeDocumentConverter::Result> run(OfficeDocumentConverter& converter, const std::string& path,
        double seconds = 20)
    {
        std::optional<OfficeDocumentConverter::Result> result;
        converter.convert(path, [&](const OfficeDocumentConverter::Result& r) { result = r; });
        EXPECT_FALSE(result) << "the completion never runs inside convert()";
        RunLoop::runUntil([&] { return result.has_value(); }, seconds);
        return result;
    }

    TestDriver driver;
    std::string log;

private:
    QTemporaryDir m_home;
};

TEST_F(OfficeDocumentConverterTest, convertsIntoAPrivateFolderThatGoesWithTheConverter)
{
    // The name starts with "-rf" and contains a space, so it would be taken as options or split in
    // two unless the converter passes it as a single argument. The log shows whether it arrived
    // intact.
    const std::string path = document("-rf report.docx");
    std::string folder;
    {
        // The converter lives only inside this block, so the last check can see that its folder
        // was removed.
        OfficeDocumentConverter converter;
        auto result = run(converter, path);
        ASSERT_TRUE(result);
        ASSERT_TRUE(result->succeeded()) << result->error;
        folder = converter.privateFolder();
        EXPECT_EQ(result->pdfPath, FileSystem::join(folder, "output/-rf report.pdf"));
        EXPECT_TRUE(FileSystem::exists(result->pdfPath));
        struct stat status {};
        ASSERT_EQ(::stat(folder.c_str(), &status), 0);
        // Only the owner may read, write or enter the private folder.
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        EXPECT_EQ(folder.rfind(Paths::temporaryDirectory(), 0), 0u) << "inside the application's home";

        const auto arguments = lines(FileSystem::join(log, "arguments--rf report.docx"));
        ASSERT_FALSE(arguments.empty());
        EXPECT_EQ(arguments.back(), path) << "the document is one absolute argument, last";
        // When no other conversion is running, the first argument selects the shared profile.
        EXPECT_EQ(arguments.front(), "-env:UserInstallation=file://" + OfficeDocumentConverter::sharedProfileDirectory());
        // Options between the profile and the document are checked only for presence, so their
        // order is free.
        const std::vector<std::string> options(arguments.begin() + 1, arguments.end() - 1);
        for (const char* wanted : { "--headless", "--convert-to", "pdf", "--outdir" })
            EXPECT_NE(std::find(options.begin(), options.end(), wanted), options.end()) << wanted;
        // The script logged its TMPDIR, which shows that the converter sets the child's scratch
        // folder to "scratch" inside its private folder.
        EXPECT_EQ(lines(FileSystem::join(log, "scratch--rf report.docx")), (std::vector<std::string> { folder + "/scratch" }));
    }
    EXPECT_FALSE(FileSystem::exists(folder)) << "removed with the converter";
}

TEST_F(OfficeDocumentConverterTest, failuresAreReportedWithoutNamingTheDocument)
{
    struct Case {
        const char* name;
        std::string path;
        std::string program;
    };
    // Three cases: the suite exits without a PDF, the document does not exist, and the program
    // path does not exist. Each must fail with a message that leaves out the file's name. Only the
    // last case replaces the program, and TearDown resets it.
    for (const Case& c : { Case { "no output", document("silent.docx"), {} },
             Case { "missing document", FileSystem::join(home(), "gone.docx"), {} },
             Case { "no office suite", document("plain.docx"), FileSystem::join(home(), "no-such-program") } }) {
        if (!c.program.empty())
            OfficeDocumentConverter::setProgram(c.program);
        OfficeDocumentConverter converter;
        auto result = run(converter, c.path);
        ASSERT_TRUE(result) << c.name;
        EXPECT_FALSE(result->succeeded()) << c.name;
        EXPECT_FALSE(result->error.empty()) << c.name;
        EXPECT_EQ(result->error.find(FileSystem::lastPathComponent(c.path)), std::string::npos) << c.name;
    }
}

TEST_F(OfficeDocumentConverterTest, aHungConversionIsKilledWithItsHelpersAtTheTimeOut)
{
    const std::string path = document("slow.pptx");
    OfficeDocumentConverter converter;
    std::optional<OfficeDocumentConverter::Result> result;
    converter.convert(path, [&](const OfficeDocumentConverter::Result& r) { result = r; });
    const std::string helperFile = FileSystem::join(log, "helper-slow.pptx");
    // Waits until the script has written the helper's pid, so the conversion is under way before
    // time moves. The non-empty check avoids reading the file before its line is written.
    ASSERT_TRUE(RunLoop::runUntil([&] { return FileSystem::exists(helperFile) && !lines(helperFile).empty(); }, 20));
    const pid_t helper = pid_t(std::stol(lines(helperFile).front()));

    // One second short of the timeout the conversion must still be running. Advancing two more
    // seconds carries it past the timeout.
    driver.advance(OfficeDocumentConverter::timeoutSeconds - 1);
    EXPECT_TRUE(converter.isRunning());
    driver.advance(2);
    ASSERT_TRUE(RunLoop::runUntil([&] { return result.has_value(); }, 20));
    EXPECT_FALSE(result->succeeded());
    EXPECT_FALSE(converter.isRunning());
    // The script started the helper in the background, so ending the direct child alone would
    // leave the helper running. processGone also accepts a zombie that lingers unreaped.
    EXPECT_TRUE(RunLoop::runUntil([&] { return processGone(helper); }, 10)) << "the helper process went too";
}

TEST_F(OfficeDocumentConverterTest, aSecondConversionAtTheSameTimeGetsAProfileOfItsOwn)
{
    OfficeDocumentConverter slow;
    // This conversion holds the shared profile. Its completion must never run, because it is
    // cancelled below.
    slow.convert(document("slow.docx"), [](const OfficeDocumentConverter::Result&) { ADD_FAILURE() << "cancelled"; });
    ASSERT_TRUE(RunLoop::runUntil([&] { return FileSystem::exists(FileSystem::join(log, "helper-slow.docx")); }, 20));

    OfficeDocumentConverter second;
    auto result = run(second, document("letter.docx"));
    ASSERT_TRUE(result && result->succeeded());
    const auto arguments = lines(FileSystem::join(log, "arguments-letter.docx"));
    ASSERT_FALSE(arguments.empty());
    // While the shared profile is in use, the second converter is given a "profile" folder inside
    // its own private folder.
    EXPECT_EQ(arguments.front(), "-env:UserInstallation=file://" + second.privateFolder() + "/profile");

    // After cancel the converter must no longer be running. processEvents then flushes anything
    // still queued, so a late completion would trip ADD_FAILURE.
    slow.cancel();
    EXPECT_FALSE(slow.isRunning());
    RunLoop::processEvents();
}

} // namespace
