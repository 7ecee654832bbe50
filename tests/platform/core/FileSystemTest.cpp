/*
 * Exercises the FileSystem helpers in a fresh temporary folder per test: atomic and new-file
 * writes with their recorded protection, injected failures, moves, copies and removals that
 * neither replace existing items nor follow links, listing and walking in name order, reads
 * relative to an open folder descriptor, metadata, and path splitting and joining. The fixture
 * writes through writeAtomically and reads through readTextFile, so most tests check both
 * directions of the same helpers. FileSystem::failNext makes the next calls of one operation fail
 * with a chosen errno, standing in for a full disk or a failing device.
 */
#include "platform/core/FileSystem.h"
#include "tests/support/ReadOnlyFolder.h"

#include <QTemporaryDir>
#include <array>
#include <map>
#include <optional>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileSystemTest : public testing::Test {
protected:
    // Every path lives under the fixture's QTemporaryDir, which deletes the folder and its
    // contents when the test ends.
    std::string path(const std::string& name) const { return FileSystem::join(m_folder.path().toStdString(), name); }

    // ASSERT_TRUE inside a helper returns only from the helper, so a failed write here does not
    // stop the calling test.
    static void write(const std::string& path, const std::string& contents)
    {
        ASSERT_TRUE(FileSystem::writeAtomically(path, contents)) << path;
    }

    static std::string read(const std::string& path)
    {
        // An unreadable file reads as "<unreadable>", so a comparison fails with a visible value
        // instead of touching an empty optional.
        return FileSystem::readTextFile(path).value_or("<unreadable>");
    }

    QTemporaryDir m_folder;
};

// Protection::Complete must leave mode 0600 and be reported back by protectionOf. A second write
// without a protection resets it to None, so protection comes from each write and is not inherited
// from the replaced file.
TEST_F(FileSystemTest, atomicWriteIsPrivateAndRecordsItsProtection)
{
    std::string file = path("secret");
    ASSERT_TRUE(FileSystem::writeAtomically(file, std::string("first"), FileSystem::Protection::Complete));
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // Only the permission bits are compared; st_mode also carries the file type bits.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(FileSystem::protectionOf(file), FileSystem::Protection::Complete);

    ASSERT_TRUE(FileSystem::writeAtomically(file, Value::Data { 's', 'e', 'c', 'o', 'n', 'd' }));
    EXPECT_EQ(read(file), "second");
    EXPECT_EQ(FileSystem::protectionOf(file), FileSystem::Protection::None);
    // No temporary file is left beside it.
    EXPECT_EQ(FileSystem::listDirectory(m_folder.path().toStdString()), std::vector<std::string> { "secret" });

    // A name of the longest length a folder allows.
    std::string longName(255, 'n');
    // The name already fills the 255-byte limit, so the write must succeed without anything that
    // lengthens this name.
    ASSERT_TRUE(FileSystem::writeAtomically(path(longName), std::string("long")));
    EXPECT_EQ(read(path(longName)), "long");
}

TEST_F(FileSystemTest, failedAtomicWriteLeavesTheOldFileWhole)
{
    // A missing parent folder makes the write fail, and the write must not create that folder.
    EXPECT_FALSE(FileSystem::writeAtomically(path("missing/file"), std::string("x")));
    EXPECT_FALSE(FileSystem::exists(path("missing")));

    // A folder where the file should go: the rename fails after the data was written.
    ASSERT_TRUE(FileSystem::createDirectory(path("occupied")));
    write(path("occupied/inside"), "kept");
    EXPECT_FALSE(FileSystem::writeAtomically(path("occupied"), std::string("x")));
    EXPECT_EQ(read(path("occupied/inside")), "kept");
    // Only the folder remains, so the data written before the rename failed did not stay behind as
    // a temporary file.
    EXPECT_EQ(FileSystem::listDirectory(m_folder.path().toStdString()), std::vector<std::string> { "occupied" });
}

// writeNewFile returns NameTaken for any existing entry, file or folder, Written when the name was
// free, and Failed when the parent folder is missing. The existing file keeps its contents, and
// the new one gets the requested protection.
TEST_F(FileSystemTest, newFileWriteNeverReplacesWhatIsThere)
{
    auto bytes = [](const std::string& text) { return Value::Data(text.begin(), text.end()); };
    write(path("taken"), "kept");
    ASSERT_TRUE(FileSystem::createDirectory(path("folder")));
    struct Case {
        const char* name;
        FileSystem::NewFileResult expected;
    };
    for (auto c : { Case { "taken", FileSystem::NewFileResult::NameTaken }, Case { "folder", FileSystem::NewFileResult::NameTaken },
             Case { "free", FileSystem::NewFileResult::Written }, Case { "missing/free", FileSystem::NewFileResult::Failed } })
        EXPECT_EQ(FileSystem::writeNewFile(path(c.name), bytes("new"), FileSystem::Protection::Complete), c.expected) << c.name;
    EXPECT_EQ(read(path("taken")), "kept");
    EXPECT_EQ(read(path("free")), "new");
    EXPECT_EQ(FileSystem::protectionOf(path("free")), FileSystem::Protection::Complete);
    EXPECT_EQ(FileSystem::listDirectory(m_folder.path().toStdString()), (std::vector<std::string> { "folder", "free", "taken" }))
        << "no temporary file is left behind";
}

TEST_F(FileSystemTest, injectedFailuresStandInForAFullDiskOrAFailingDevice)
{
    write(path("file"), "old");
    // The count of two makes the next two writes fail with ENOSPC; the third write, below,
    // succeeds.
    FileSystem::failNext(FileSystem::Operation::Write, ENOSPC, 2);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(FileSystem::writeAtomically(path("file"), std::string("new")));
    // This consumes the second injected failure, so the result is Failed rather than Written.
    EXPECT_EQ(FileSystem::writeNewFile(path("other"), Value::Data { 1 }), FileSystem::NewFileResult::Failed);
    auto log = testing::internal::GetCapturedStderr();
    // The log must carry the error text from strerror but no path under the test folder.
    EXPECT_NE(log.find(std::strerror(ENOSPC)), std::string::npos) << log;
    EXPECT_EQ(log.find(m_folder.path().toStdString()), std::string::npos) << "the log names no file: " << log;
    EXPECT_TRUE(FileSystem::writeAtomically(path("third"), std::string("x"))) << "only the next two writes fail";
    // Neither failed write left a temporary file, and "other" was never created.
    EXPECT_EQ(FileSystem::listDirectory(m_folder.path().toStdString()), (std::vector<std::string> { "file", "third" }));

    // With no count given, one read fails: readFile returns nullopt, and the read right after it
    // succeeds.
    FileSystem::failNext(FileSystem::Operation::Read, EIO);
    EXPECT_EQ(FileSystem::readFile(path("file")), std::nullopt);
    EXPECT_EQ(read(path("file")), "old") << "the failed write left the old file whole";
}

TEST_F(FileSystemTest, atomicWriteIntoAReadOnlyFolderFails)
{
    std::string folder = path("readonly");
    std::string file = FileSystem::join(folder, "file");
    ASSERT_TRUE(FileSystem::createDirectory(folder));
    write(file, "old contents");
    // If this user can still create files in the folder after its write permission is removed, the
    // test cannot show the failure and is skipped.
    ReadOnlyFolder readOnly(folder);
    if (!readOnly.refusesNewFiles())
        GTEST_SKIP() << "cannot make a folder read-only for this user";
    // Replacing the file atomically needs a new entry in the folder, so the write fails and the
    // old contents stay.
    EXPECT_FALSE(FileSystem::writeAtomically(file, std::string("new")));
    EXPECT_EQ(read(file), "old contents");
    EXPECT_EQ(FileSystem::listDirectory(folder), std::vector<std::string> { "file" });
}

// moveItem refuses to overwrite: moving a onto an existing b fails and leaves both files as they
// were, while moving onto a free name succeeds and removes the source.
TEST_F(FileSystemTest, moveNeverReplacesAnExistingItem)
{
    write(path("a"), "A");
    write(path("b"), "B");
    EXPECT_FALSE(FileSystem::moveItem(path("a"), path("b")));
    EXPECT_EQ(read(path("a")), "A");
    EXPECT_EQ(read(path("b")), "B");

    EXPECT_TRUE(FileSystem::moveItem(path("a"), path("c")));
    EXPECT_FALSE(FileSystem::exists(path("a")));
    EXPECT_EQ(read(path("c")), "A");
}

TEST_F(FileSystemTest, moveAcrossFileSystemsCopiesThenRemoves)
{
    // On Linux, /dev/shm is normally a separate in-memory file system; the test skips unless the
    // two folders report different st_dev values.
    QTemporaryDir other(QStringLiteral("/dev/shm/quelvarin-test-XXXXXX"));
    struct stat here {};
    struct stat there {};
    if (!other.isValid() || ::stat(m_folder.path().toUtf8().constData(), &here) != 0
        || ::stat(other.path().toUtf8().constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";

    std::string tree = path("tree");
    // Only tree/sub is named, so createDirectory also makes the missing parent tree.
    ASSERT_TRUE(FileSystem::createDirectory(FileSystem::join(tree, "sub")));
    ASSERT_TRUE(FileSystem::writeAtomically(FileSystem::join(tree, "sub/file"), std::string("deep"), FileSystem::Protection::Complete));
    // A relative link inside the tree; after the move it must still be a link, not a copy of its
    // target.
    ASSERT_EQ(::symlink("sub/file", FileSystem::join(tree, "link").c_str()), 0);

    std::string destination = FileSystem::join(other.path().toStdString(), "tree");
    ASSERT_TRUE(FileSystem::moveItem(tree, destination));
    EXPECT_FALSE(FileSystem::exists(tree));
    EXPECT_EQ(read(FileSystem::join(destination, "sub/file")), "deep");
    // The protection recorded on the file survives the copy to the other file system.
    EXPECT_EQ(FileSystem::protectionOf(FileSystem::join(destination, "sub/file")), FileSystem::Protection::Complete);
    EXPECT_TRUE(FileSystem::isSymbolicLink(FileSystem::join(destination, "link")));

    // Across file systems too, an existing destination is refused and the source stays.
    write(path("single"), "one");
    // destination now holds the moved tree, so this move is refused and the source file stays.
    EXPECT_FALSE(FileSystem::moveItem(path("single"), destination));
    EXPECT_EQ(read(path("single")), "one");
    EXPECT_TRUE(FileSystem::moveItem(path("single"), FileSystem::join(other.path().toStdString(), "single")));
    EXPECT_FALSE(FileSystem::exists(path("single")));
}

TEST_F(FileSystemTest, copyItemCopiesATreeAndRefusesAnExistingDestination)
{
    ASSERT_TRUE(FileSystem::createDirectory(path("from/inner")));
    write(path("from/inner/file"), "content");
    // copyItem copies the folder with everything under it and leaves the source in place.
    ASSERT_TRUE(FileSystem::copyItem(path("from"), path("to")));
    EXPECT_EQ(read(path("to/inner/file")), "content");
    EXPECT_EQ(read(path("from/inner/file")), "content");

    write(path("other"), "other");
    // Copying onto an existing destination fails, and copying a missing source fails without
    // creating the destination.
    EXPECT_FALSE(FileSystem::copyItem(path("other"), path("to")));
    EXPECT_FALSE(FileSystem::copyItem(path("absent"), path("new")));
    EXPECT_FALSE(FileSystem::exists(path("new")));
}

// Two links point at outside, one deep in the doomed tree and one at the top level. Removing the
// tree and the top link deletes only the links, so the precious file in outside stays whole.
// Removing the already deleted tree again reports failure.
TEST_F(FileSystemTest, removeItemNeverFollowsSymbolicLinks)
{
    std::string outside = path("outside");
    ASSERT_TRUE(FileSystem::createDirectory(outside));
    write(FileSystem::join(outside, "precious"), "keep me");
    ASSERT_TRUE(FileSystem::createDirectory(path("doomed/deeper")));
    write(path("doomed/deeper/file"), "x");
    ASSERT_EQ(::symlink(outside.c_str(), path("doomed/deeper/link").c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), path("top-link").c_str()), 0);

    EXPECT_TRUE(FileSystem::removeItem(path("doomed")));
    EXPECT_FALSE(FileSystem::exists(path("doomed")));
    EXPECT_TRUE(FileSystem::removeItem(path("top-link")));
    EXPECT_FALSE(FileSystem::exists(path("top-link")));
    EXPECT_EQ(read(FileSystem::join(outside, "precious")), "keep me");
    EXPECT_FALSE(FileSystem::removeItem(path("doomed")));
}

TEST_F(FileSystemTest, walkListsInNameOrderWithoutFollowingLinks)
{
    ASSERT_TRUE(FileSystem::createDirectory(path("root/b")));
    ASSERT_TRUE(FileSystem::createDirectory(path("target")));
    write(path("target/hidden-behind-link"), "x");
    write(path("root/c"), "x");
    write(path("root/b/inner"), "x");
    write(path("root/A"), "x");
    ASSERT_EQ(::symlink(path("target").c_str(), path("root/a-link").c_str()), 0);

    // Names sort by byte value, so uppercase "A" comes before "a-link".
    EXPECT_EQ(FileSystem::listDirectory(path("root")), (std::vector<std::string> { "A", "a-link", "b", "c" }));

    std::vector<std::string> seen;
    // walk goes depth first in name order and hands over full paths, marking folders and links. It
    // does not enter the linked folder, so hidden-behind-link never appears.
    FileSystem::walk(path("root"), [&](const FileSystem::WalkEntry& entry) {
        std::string name = entry.path.substr(path("root").size() + 1);
        seen.push_back(name + (entry.isDirectory ? "/" : "") + (entry.isSymbolicLink ? "@" : ""));
        return true;
    });
    EXPECT_EQ(seen, (std::vector<std::string> { "A", "a-link@", "b/", "b/inner", "c" }));

    size_t visits = 0;
    // The callback's result steers the walk: on the second visit visits becomes 2, the callback
    // returns false, and the walk stops after exactly two entries.
    FileSystem::walk(path("root"), [&](const FileSystem::WalkEntry&) { return ++visits < 2; });
    EXPECT_EQ(visits, 2u);
}

// listEntries classifies entries of an already open folder without looking through links: a link
// to a folder and a named pipe both come out as Other.
TEST_F(FileSystemTest, typedListingOfAnOpenFolderNeverLooksThroughLinks)
{
    ASSERT_TRUE(FileSystem::createDirectory(path("root/folder")));
    write(path("root/file"), "x");
    ASSERT_EQ(::symlink(path("root/folder").c_str(), path("root/link-to-folder").c_str()), 0);
    ASSERT_EQ(::mkfifo(path("root/pipe").c_str(), 0600), 0);
    // Enough entries to need more than one batch from the file system.
    for (int i = 0; i < 3000; ++i)
        write(path("root/many-" + std::to_string(i) + std::string(40, 'x')), "");

    // O_DIRECTORY makes open fail on anything but a folder; O_CLOEXEC keeps the descriptor out of
    // child processes.
    int fd = ::open(path("root").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto entries = FileSystem::listEntries(fd);
    ::close(fd);
    ASSERT_TRUE(entries);
    std::map<std::string, FileSystem::ListedEntry::Type> types;
    for (const auto& entry : *entries)
        EXPECT_TRUE(types.emplace(entry.name, entry.type).second) << "listed twice: " << entry.name;
    // 3000 generated names plus folder, file, link-to-folder and pipe make 3004, so "." and ".."
    // must not be listed.
    EXPECT_EQ(types.size(), 3004u) << "every entry once, no . or ..";
    using Type = FileSystem::ListedEntry::Type;
    EXPECT_EQ(types["folder"], Type::Directory);
    EXPECT_EQ(types["file"], Type::Regular);
    EXPECT_EQ(types["link-to-folder"], Type::Other);
    EXPECT_EQ(types["pipe"], Type::Other);

    // -1 is no open descriptor, so the result is empty.
    EXPECT_FALSE(FileSystem::listEntries(-1)) << "a folder that is not open lists nothing";
}

// readFileAt reads a name relative to an open folder. Contents that fit go into the caller's
// 16-byte buffer, and larger ones go into spill. Links and missing names give nothing.
TEST_F(FileSystemTest, readingRelativeToAnOpenFolder)
{
    const std::string large(10000, 'L');
    ASSERT_TRUE(FileSystem::createDirectory(path("root")));
    write(path("outside"), "outside");
    write(path("root/small"), "small");
    write(path("root/exact"), std::string(16, 'e'));
    write(path("root/large"), large);
    write(path("root/empty"), "");
    ASSERT_EQ(::symlink(path("outside").c_str(), path("root/link").c_str()), 0);
    ASSERT_EQ(::mkfifo(path("root/pipe").c_str(), 0600), 0);
    int fd = ::open(path("root").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);

    const struct {
        const char* name;
        std::optional<std::string> expected;
        bool inBuffer;
    } cases[] = {
        { "small", "small", true },
        { "exact", std::string(16, 'e'), false },
        { "large", large, false },
        { "empty", "", true },
        { "absent", std::nullopt, false },
        { "link", std::nullopt, false },
        { "pipe", "", true },
    };
    // Among these cases only the 5-byte file lands in the buffer; the 16-byte file, which exactly
    // fills it, is expected outside. The link yields nothing even though its target exists, and
    // the pipe reads as empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<uint8_t, 16> buffer {};
        Value::Data spill;
        auto bytes = FileSystem::readFileAt(fd, c.name, buffer, spill);
        ASSERT_EQ(bytes.has_value(), c.expected.has_value());
        if (!bytes)
            continue;
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), *c.expected);
        // Empty results are left out of the pointer check, since an empty result's data pointer
        // proves nothing.
        if (!bytes->empty()) {
            EXPECT_EQ(bytes->data() == buffer.data(), c.inBuffer) << "small files take no allocation";
        }
    }

    // The injected read failure reaches readFileAt too, so the file that read fine above now
    // yields nothing.
    FileSystem::failNext(FileSystem::Operation::Read, EIO);
    std::array<uint8_t, 16> buffer {};
    Value::Data spill;
    EXPECT_FALSE(FileSystem::readFileAt(fd, "small", buffer, spill)) << "an injected failure counts here too";
    ::close(fd);
}

// Metadata describes the entry at the path itself, so the link is reported as a link. A time above
// 1e9 seconds since the epoch rules out a zero or missing value.
TEST_F(FileSystemTest, metadataDescribesTheEntryItself)
{
    write(path("file"), "12345");
    ASSERT_EQ(::symlink(path("file").c_str(), path("link").c_str()), 0);
    EXPECT_EQ(FileSystem::fileSize(path("file")), 5u);
    EXPECT_TRUE(FileSystem::modificationTime(path("file")).value_or(0) > 1e9);
    EXPECT_TRUE(FileSystem::isSymbolicLink(path("link")));
    EXPECT_FALSE(FileSystem::isDirectory(path("file")));
    // A trailing slash on a folder path is still accepted as a folder.
    EXPECT_TRUE(FileSystem::isDirectory(m_folder.path().toStdString() + "/"));
    EXPECT_FALSE(FileSystem::fileSize(path("absent")));
    // A missing folder lists as empty rather than failing.
    EXPECT_TRUE(FileSystem::listDirectory(path("absent")).empty());
}

// One row per path: the expected last component, parent folder, extension, and path without
// extension.
struct PathCase {
    const char* path;
    const char* lastComponent;
    const char* folder;
    const char* extension;
    const char* withoutExtension;
};

class PathHelpers : public testing::TestWithParam<PathCase> { };

TEST_P(PathHelpers, splitLikeThePlatform)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(FileSystem::lastPathComponent(c.path), c.lastComponent);
    EXPECT_EQ(FileSystem::deletingLastPathComponent(c.path), c.folder);
    EXPECT_EQ(FileSystem::pathExtension(c.path), c.extension);
    EXPECT_EQ(FileSystem::deletingPathExtension(c.path), c.withoutExtension);
}

// A trailing slash is ignored, so "/tmp/folder/" ends in "folder". Only the last dot counts:
// "archive.tar.gz" gives "gz". A leading dot starts no extension, and neither does a dot in a
// folder name. A trailing dot yields an empty extension but is still dropped from "name.". The
// root is its own last component and its own folder.
INSTANTIATE_TEST_SUITE_P(Paths, PathHelpers,
    testing::Values(
        PathCase { "/tmp/scratch.tiff", "scratch.tiff", "/tmp", "tiff", "/tmp/scratch" },
        PathCase { "/tmp/archive.tar.gz", "archive.tar.gz", "/tmp", "gz", "/tmp/archive.tar" },
        PathCase { "/tmp/folder/", "folder", "/tmp", "", "/tmp/folder" },
        PathCase { "/tmp/.hidden", ".hidden", "/tmp", "", "/tmp/.hidden" },
        PathCase { "/tmp.d/plain", "plain", "/tmp.d", "", "/tmp.d/plain" },
        PathCase { "name.", "name.", "", "", "name" },
        PathCase { "scratch.tiff", "scratch.tiff", "", "tiff", "scratch" },
        PathCase { "/top", "top", "/", "", "/top" },
        PathCase { "/", "/", "/", "", "/" },
        PathCase { "", "", "", "", "" }));

// join leaves one slash where the two parts meet, returns the other part alone when one side is
// empty, and keeps the slashes inside the second part.
TEST(PathHelpers, joinPutsOneSlashBetween)
{
    EXPECT_EQ(FileSystem::join("/tmp", "a"), "/tmp/a");
    EXPECT_EQ(FileSystem::join("/tmp/", "/a"), "/tmp/a");
    EXPECT_EQ(FileSystem::join("/", "a"), "/a");
    EXPECT_EQ(FileSystem::join("", "a"), "a");
    EXPECT_EQ(FileSystem::join("/tmp", ""), "/tmp");
    EXPECT_EQ(FileSystem::join("tmp", "a/b"), "tmp/a/b");
}

} // namespace
