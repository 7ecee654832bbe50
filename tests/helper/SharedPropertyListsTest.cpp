/*
 * Checks SharedPropertyLists over its two files: the hidden vault list, an array of pages that
 * each hold dictionaries keyed "appId", and the hide-behind record, a dictionary keyed "AppId".
 * The pure parsers hiddenIdentifiersIn and hiddenBehindIdentifier are checked on tables of Values
 * with no files involved. The fixture points the shared caches directory at a temporary folder, so
 * the read and write functions work on real files there, and clears that setting in TearDown so
 * later tests never use the removed folder.
 */
#include "helper/SharedPropertyLists.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds a hidden-list item. Its key is the lowercase "appId", unlike entry's "AppId", and the
// table below shows that entry's spelling is not accepted in the list.
Value item(Value identifier)
{
    return Value(Value::Dictionary { { "appId", std::move(identifier) } });
}

// Builds an app-list entry of the kind the hide-behind record holds, with the application named by
// "AppId".
Value entry(const std::string& identifier)
{
    return Value(Value::Dictionary { { "AppId", identifier }, { "AppPath", "/Applications/X.app" }, { "AppDisplayName", "X" } });
}

class SharedPropertyListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        Paths::setSharedCachesDirectory(m_folder.path().toStdString());
    }
    void TearDown() override { Paths::setSharedCachesDirectory({}); }

    QTemporaryDir m_folder;
};

}

// Each element of the wrong type is skipped on its own, and the rest of the list is kept.
TEST(SharedPropertyLists, hiddenVaultListSkipsWhatHasTheWrongType)
{
    using Ids = std::vector<std::string>;
    struct Case {
        const char* name;
        Value list;
        Ids expected;
    };
    // In "items that are no dictionaries", the string, the number and the nested array are each
    // dropped, so only "c" remains. Duplicates are kept in order, and a root that is not an array
    // yields nothing.
    const Case cases[] = {
        { "two pages in order", Value::Array { Value::Array { item("a"), item("b") }, Value::Array { item("c") } }, Ids { "a", "b", "c" } },
        { "an empty page", Value::Array { Value::Array {}, Value::Array { item("a") } }, Ids { "a" } },
        { "an identifier twice", Value::Array { Value::Array { item("a") }, Value::Array { item("a") } }, Ids { "a", "a" } },
        { "a page that is no array", Value::Array { item("x"), "page", Value::Array { item("a") } }, Ids { "a" } },
        { "items that are no dictionaries", Value::Array { Value::Array { "a", 3, Value::Array { item("b") }, item("c") } }, Ids { "c" } },
        { "an appId of another type", Value::Array { Value::Array { item(3), item(Value::Array { "a" }), item("d") } }, Ids { "d" } },
        { "the key spelled as in app-list entries", Value::Array { Value::Array { entry("a") } }, Ids {} },
        { "a root that is no array", Value(Value::Dictionary { { "appId", "a" } }), Ids {} },
    };
    for (auto& c : cases)
        EXPECT_EQ(SharedPropertyLists::hiddenIdentifiersIn(c.list), c.expected) << c.name;
}

TEST(SharedPropertyLists, hideBehindRecordNamesAnotherApplicationOrNone)
{
    struct Case {
        const char* name;
        Value record;
        const char* expected;
    };
    // A record names an application only when it is a dictionary whose "AppId" is a string other
    // than quelvarinIdentifier; in every other case the answer is the empty string.
    const Case cases[] = {
        { "an entry", entry("com.example.notes"), "com.example.notes" },
        { "the empty record", Value(Value::Dictionary {}), "" },
        { "an identifier of another type", Value(Value::Dictionary { { "AppId", 7 } }), "" },
        { "the vault application itself", entry(SharedPropertyLists::quelvarinIdentifier), "" },
        { "a record that is no dictionary", Value(Value::Array { "com.example.notes" }), "" },
    };
    for (auto& c : cases)
        EXPECT_EQ(SharedPropertyLists::hiddenBehindIdentifier(c.record), c.expected) << c.name;
}

TEST_F(SharedPropertyListsTest, filesThatAreMissingOrUnreadableCountAsEmpty)
{
    auto emptyRecord = Value(Value::Dictionary {});
    // Nothing has been written to the fresh folder yet, so these reads cover files that are
    // missing.
    EXPECT_TRUE(SharedPropertyLists::readHiddenIdentifiers().empty());
    EXPECT_EQ(SharedPropertyLists::readHideBehindRecord(), emptyRecord);

    // Truncated XML that cannot be parsed is written to both paths.
    for (auto path : { SharedPropertyLists::hiddenVaultListPath(), SharedPropertyLists::hideBehindRecordPath() })
        ASSERT_TRUE(FileSystem::writeAtomically(path, std::string("<?xml version=\"1.0\"?><plist><dict><key>")));
    EXPECT_TRUE(SharedPropertyLists::readHiddenIdentifiers().empty());
    EXPECT_EQ(SharedPropertyLists::readHideBehindRecord(), emptyRecord);

    // The file is a valid property list but its root is an array, so the record still reads as
    // empty.
    ASSERT_TRUE(PropertyList::writeFile(SharedPropertyLists::hideBehindRecordPath(), Value(Value::Array { entry("a") })));
    EXPECT_EQ(SharedPropertyLists::readHideBehindRecord(), emptyRecord) << "a record must be a dictionary";
}

// Each case below turns both paths into one kind of entry, and both reads must then give empty
// results.
TEST_F(SharedPropertyListsTest, onlyRegularFilesOfABoundedSizeAreRead)
{
    auto list = Value(Value::Array { Value::Array { item("a") } });
    auto elsewhere = m_folder.filePath("elsewhere.plist").toStdString();
    ASSERT_TRUE(PropertyList::writeFile(elsewhere, list));
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        // Opening a FIFO for reading would wait for a writer for ever.
        { "a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); } },
        { "a link to a good list", [&](const std::string& path) { ASSERT_EQ(::symlink(elsewhere.c_str(), path.c_str()), 0); } },
        { "a folder", [](const std::string& path) { ASSERT_TRUE(FileSystem::createDirectory(path)); } },
        { "a list one byte over the cap", [](const std::string& path) {
             // The same one-item list that the at-cap check later reads successfully, so only the
             // file's size decides this case.
             auto xml = PropertyList::serialize(Value(Value::Array { Value::Array { item("a") } }), PropertyList::Format::Xml);
             std::string text(xml.begin(), xml.end());
             // Spaces inserted before "<plist" pad the file to exactly maximumSharedFileSize + 1
             // bytes. The at-cap check below shows that this padding alone does not stop the file
             // from parsing.
             text.insert(text.find("<plist"), std::string(PropertyList::maximumSharedFileSize + 1 - text.size(), ' '));
             ASSERT_TRUE(FileSystem::writeAtomically(path, text));
         } },
    };
    for (auto& c : cases) {
        // Both names are removed first because mkfifo, symlink and creating a folder all fail on a
        // name that already exists.
        for (auto path : { SharedPropertyLists::hiddenVaultListPath(), SharedPropertyLists::hideBehindRecordPath() })
            FileSystem::removeItem(path);
        // Because of the link case, a good list reached only through a symbolic link still reads
        // as empty.
        c.make(SharedPropertyLists::hiddenVaultListPath());
        c.make(SharedPropertyLists::hideBehindRecordPath());
        EXPECT_TRUE(SharedPropertyLists::readHiddenIdentifiers().empty()) << c.name;
        EXPECT_EQ(SharedPropertyLists::readHideBehindRecord(), Value(Value::Dictionary {})) << c.name;
    }

    // At the cap itself the list is read.
    for (auto path : { SharedPropertyLists::hiddenVaultListPath(), SharedPropertyLists::hideBehindRecordPath() })
        FileSystem::removeItem(path);
    // A file of exactly maximumSharedFileSize bytes is read, so the size limit includes the cap
    // itself.
    auto xml = PropertyList::serialize(list, PropertyList::Format::Xml);
    std::string text(xml.begin(), xml.end());
    text.insert(text.find("<plist"), std::string(PropertyList::maximumSharedFileSize - text.size(), ' '));
    ASSERT_TRUE(FileSystem::writeAtomically(SharedPropertyLists::hiddenVaultListPath(), text));
    EXPECT_EQ(SharedPropertyLists::readHiddenIdentifiers(), std::vector<std::string> { "a" });
}

TEST_F(SharedPropertyListsTest, listsAreReadFromTheSharedCachesAndTheRecordEmptiedAsXml)
{
    ASSERT_TRUE(PropertyList::writeFile(SharedPropertyLists::hiddenVaultListPath(), Value(Value::Array { Value::Array { item("a"), item("b") } })));
    EXPECT_EQ(SharedPropertyLists::readHiddenIdentifiers(), (std::vector<std::string> { "a", "b" }));
    ASSERT_TRUE(PropertyList::writeFile(SharedPropertyLists::hideBehindRecordPath(), entry("com.example.notes")));
    EXPECT_EQ(SharedPropertyLists::readHideBehindRecord(), entry("com.example.notes"));

    // The record is replaced by an empty dictionary, written in XML form.
    ASSERT_TRUE(SharedPropertyLists::writeEmptyHideBehindRecord());
    EXPECT_EQ(SharedPropertyLists::readHideBehindRecord(), Value(Value::Dictionary {}));
    auto text = FileSystem::readTextFile(SharedPropertyLists::hideBehindRecordPath());
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->starts_with("<?xml")) << "the application reads the record as an XML property list";
    // The folder holds only the two list files, so the write left nothing beside the record.
    EXPECT_EQ(FileSystem::listDirectory(m_folder.path().toStdString()).size(), 2u) << "no temporary file is left behind";
}
