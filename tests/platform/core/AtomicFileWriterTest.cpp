/*
 * Checks AtomicFileWriter and the FileSystem writers that use it. Bytes go to a temporary name
 * beside the target, and the target's name shows only after a commit, holding the whole content.
 * The write observer reports each piece as it is written, which lets a test look at the folder in
 * the middle of a write. removeLeftovers removes temporary names anywhere in a tree without
 * following links. TearDown clears the observer, so a lambda that captured a finished test's
 * locals is never called later.
 */
#include "platform/core/AtomicFileWriter.h"
#include "platform/core/FileSystem.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class AtomicFileWriterTest : public testing::Test {
protected:
    void TearDown() override { AtomicFileWriter::setWriteObserver({}); }

    std::string path(const std::string& name) const { return FileSystem::join(m_folder.path().toStdString(), name); }
    std::vector<std::string> names() const { return FileSystem::listDirectory(m_folder.path().toStdString()); }

    QTemporaryDir m_folder;
};

TEST_F(AtomicFileWriterTest, theNameAppearsOnlyWithAWholeCommittedFile)
{
    // Commit commits; Discard discards and then commits; Destroy lets the writer go out of scope
    // with no commit.
    enum class End { Commit, Discard, Destroy };
    struct Case {
        const char* what;
        std::optional<std::string> before;
        AtomicFileWriter::Placement placement;
        End end;
        // A nullopt `before` or `after` means there is no file; a nullopt `result` means commit is
        // never called.
        std::optional<AtomicFileWriter::Result> result;
        std::optional<std::string> after;
    };
    using P = AtomicFileWriter::Placement;
    using R = AtomicFileWriter::Result;
    // Committing after a discard returns Failed and leaves the old file as it was. Committing with
    // NoReplace over a taken name returns NameTaken and also leaves the old file unchanged.
    const Case cases[] = {
        { "a new name", std::nullopt, P::NoReplace, End::Commit, R::Written, "new" },
        { "replacing", "old", P::Replace, End::Commit, R::Written, "new" },
        { "a taken name without replacing", "old", P::NoReplace, End::Commit, R::NameTaken, "old" },
        { "discarded", "old", P::Replace, End::Discard, R::Failed, "old" },
        { "dropped without a commit", std::nullopt, P::Replace, End::Destroy, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = path("target");
        // All cases share one target name, so each case starts without it.
        if (FileSystem::exists(target))
            FileSystem::removeItem(target);
        if (c.before) {
            ASSERT_TRUE(FileSystem::writeAtomically(target, *c.before));
        }
        {
            AtomicFileWriter writer(target);
            ASSERT_TRUE(writer.isOpen());
            ASSERT_TRUE(writer.write("new", 3));
            // Before the commit, the target still reads as its old content, or as no file when
            // there was none.
            EXPECT_EQ(FileSystem::readTextFile(target), c.before) << "nothing shows before the commit";
            if (c.end == End::Discard)
                writer.discard();
            if (c.end != End::Destroy) {
                EXPECT_EQ(writer.commit(c.placement), c.result);
            }
        }
        EXPECT_EQ(FileSystem::exists(target) ? FileSystem::readTextFile(target) : std::nullopt, c.after);
        // Whatever the ending, the folder holds only the target or nothing, so the temporary file
        // is gone too.
        EXPECT_EQ(names(), c.after ? std::vector<std::string> { "target" } : std::vector<std::string> {}) << "no temporary file stays";
    }
}

TEST_F(AtomicFileWriterTest, everyWriterOfTheFileLayerKeepsTheNameFreeUntilTheFileIsWhole)
{
    const std::string source = path("source");
    // Two full pieces plus 10 bytes forces at least three pieces, for example pieceSize, 2 ×
    // pieceSize and 2 × pieceSize + 10.
    const std::string big(2 * AtomicFileWriter::pieceSize + 10, 'b');
    ASSERT_TRUE(FileSystem::writeAtomically(source, big));
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> write;
    };
    const Case cases[] = {
        { "protected write", [&](const std::string& to) { return FileSystem::writeAtomically(to, big); } },
        { "new-file write", [&](const std::string& to) {
             return FileSystem::writeNewFile(to, Value::Data(big.begin(), big.end())) == FileSystem::NewFileResult::Written;
         } },
        { "copy", [&](const std::string& to) { return FileSystem::copyItem(source, to); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = path(std::string("copy of ") + c.what);
        std::vector<uint64_t> pieces;
        bool nameFreeMeanwhile = true;
        bool temporarySeen = false;
        // The observer is given the target's path, not the temporary name. The source file was
        // written before the observer was set, so it is not counted.
        AtomicFileWriter::setWriteObserver([&](const std::string& written, uint64_t bytes) {
            if (written != target)
                return;
            pieces.push_back(bytes);
            // At every piece, the target name must not exist yet.
            nameFreeMeanwhile = nameFreeMeanwhile && !FileSystem::exists(target);
            for (const auto& name : names())
                temporarySeen = temporarySeen || AtomicFileWriter::isTemporaryName(name);
        });
        ASSERT_TRUE(c.write(target));
        AtomicFileWriter::setWriteObserver({});
        ASSERT_GE(pieces.size(), 3u) << "written in pieces";
        // The reported byte counts are running totals: they never decrease, and the last one
        // equals the full size.
        EXPECT_TRUE(std::is_sorted(pieces.begin(), pieces.end()));
        EXPECT_EQ(pieces.back(), big.size());
        EXPECT_TRUE(nameFreeMeanwhile);
        EXPECT_TRUE(temporarySeen) << "the bytes go to a temporary name beside the target";
        EXPECT_EQ(FileSystem::readTextFile(target), big);
        for (const auto& name : names())
            EXPECT_FALSE(AtomicFileWriter::isTemporaryName(name)) << name;
    }
}

TEST_F(AtomicFileWriterTest, leftoversAreRemovedAtAnyDepthWithoutFollowingLinks)
{
    QTemporaryDir outside;
    const std::string outsideFile = FileSystem::join(outside.path().toStdString(), "keep");
    // A leftover-named file outside the tree, reachable only through the folder link made below.
    const std::string outsideLeftover = FileSystem::join(outside.path().toStdString(), ".quelvarin-write-outside");
    ASSERT_TRUE(FileSystem::writeAtomically(outsideFile, std::string("k")));
    ASSERT_TRUE(FileSystem::writeAtomically(outsideLeftover, std::string("o")));

    // The private temporary folder made under "tmp", and the file written into it, must not
    // survive: afterwards only "tmp" itself remains.
    const std::string leftFolder = AtomicFileWriter::makeTemporaryFolder(path("tmp"));
    ASSERT_FALSE(leftFolder.empty());
    struct stat status {};
    ASSERT_EQ(::stat(leftFolder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u) << "intermediate files stay private";
    ASSERT_TRUE(FileSystem::writeAtomically(FileSystem::join(leftFolder, "movie.mov"), std::string("m")));
    // Leftovers sit one and three folders deep, among ordinary files and folders that must be
    // kept.
    for (const char* name : { "Library/TouchSequences", "Library/.quelvarin-write-Ab12Cd", "Library/Quelvarin/Audio/song.mp3",
             "Library/Quelvarin/Audio/.quelvarin-write-x9Y8z7", "Library/Quelvarin/Audio/_thumbs/.quelvarin-write-q1w2e3" }) {
        ASSERT_TRUE(FileSystem::createDirectory(FileSystem::deletingLastPathComponent(path(name)))
            && FileSystem::writeAtomically(path(name), std::string("x")));
    }
    // A link with a leftover name, pointing at a file outside: the link is removed and the file it
    // points to is kept.
    ASSERT_EQ(::symlink(outsideFile.c_str(), path("Library/.quelvarin-write-link").c_str()), 0);
    // A folder link with an ordinary name is kept, and the leftover inside the folder it points to
    // is not touched.
    ASSERT_EQ(::symlink(outside.path().toStdString().c_str(), path("Library/outside").c_str()), 0);

    AtomicFileWriter::removeLeftovers(m_folder.path().toStdString());

    std::vector<std::string> remaining;
    FileSystem::walk(m_folder.path().toStdString(), [&](const FileSystem::WalkEntry& entry) {
        // Strips the folder path and its separator, so the entries compare as paths relative to
        // the folder.
        remaining.push_back(entry.path.substr(m_folder.path().size() + 1));
        return true;
    });
    EXPECT_EQ(remaining, (std::vector<std::string> { "Library", "Library/Quelvarin", "Library/Quelvarin/Audio",
                             "Library/Quelvarin/Audio/_thumbs", "Library/Quelvarin/Audio/song.mp3", "Library/TouchSequences",
                             "Library/outside", "tmp" }));
    EXPECT_TRUE(FileSystem::exists(outsideFile)) << "a link is removed, never what it points at";
    EXPECT_TRUE(FileSystem::exists(outsideLeftover)) << "a linked folder is not walked";
}

}
