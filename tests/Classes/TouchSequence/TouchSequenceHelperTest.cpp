/*
 * Exercises the settings store for tap sequences against a real archive in a fresh temporary home
 * folder for each test. The tests load the store, write it through its setters, force write and
 * read failures through FileSystem::failNext, or plant archives written by hand, then compare
 * memory with what reading the archive back gives. TouchSequenceHelper::remove() drops the loaded
 * state but leaves the file in place, so the next call reads the archive again, much as a relaunch
 * would. The tests also check the clamping of time spans, how the default sequence is settled, how
 * damaged and unreadable archives are handled, and that codes never reach the log.
 */
#include "Classes/TouchSequence/TouchSequenceHelper.h"

#include "platform/core/FileSystem.h"
#include "platform/core/KeyedArchive.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <limits>
#include <sys/stat.h>

namespace {

// Every save writes all eleven of these keys. resetPassword is the only other top-level key, and
// it is written only while a non-empty reset code is set.
const std::vector<std::string> AlwaysWrittenKeys {
    "TouchSequences", "timeSpanForSlideShow", "timeSpanForEntering", "IsProtected", "isEncrypted",
    "isFirstStartSettings", "isFirstStartProtection", "isFirstStartMainMenu", "isFirstStartTouchSequence",
    "isFirstStartHideBehind", "isFirstStartAppVault",
};

class TouchSequenceHelperTest : public testing::Test {
protected:
    // Each test gets its own home folder, so the library folder and the archive start out absent.
    // The resources folder is set only when QUELVARIN_SOURCE_DIR is given, and the localized
    // strings are reloaded so that names such as "Default" come from it. Earlier in-memory state
    // is dropped before the test starts.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        Paths::setHomeDirectory(m_home.path().toStdString());
        if (auto source = qgetenv("QUELVARIN_SOURCE_DIR"); !source.isEmpty())
            Paths::setResourcesDirectory(source.toStdString() + "/Resources");
        LocalizedStrings::reload();
        TouchSequenceHelper::remove();
    }
    void TearDown() override { TouchSequenceHelper::remove(); }

    std::string archivePath() const { return FileSystem::join(Paths::libraryDirectory(), "TouchSequences"); }

    // Failures are reported with EXPECT rather than ASSERT so the helper can still return. A
    // missing or undecodable archive yields an empty dictionary, and the checks that follow fail
    // on their own terms.
    Value::Dictionary readArchive() const
    {
        auto bytes = FileSystem::readFile(archivePath());
        EXPECT_TRUE(bytes) << "no settings archive at " << archivePath();
        auto archive = bytes ? KeyedUnarchiver::decode(*bytes) : std::nullopt;
        EXPECT_TRUE(archive) << "the settings archive does not decode";
        return archive.value_or(Value::Dictionary {});
    }

    // Keys come out in the dictionary's iteration order.
    // firstStartWritesOneDefaultSequenceAndTheDefaults compares them with a sorted list, so it
    // relies on that order being key order.
    static std::vector<std::string> keysOf(const Value::Dictionary& archive)
    {
        std::vector<std::string> keys;
        for (auto& [key, value] : archive)
            keys.push_back(key);
        return keys;
    }

    // An archive as an earlier run (or another writer) left it, entries in the given order.
    void writeArchive(const std::vector<std::pair<std::string, Value>>& entries)
    {
        // The entries are encoded in the order given, so a test can reproduce any key order. The
        // library folder is created private (0700) before the atomic write, which fails without
        // it.
        KeyedArchiver archiver;
        for (auto& [key, value] : entries)
            archiver.encode(key, value);
        FileSystem::createDirectory(Paths::libraryDirectory(), 0700);
        ASSERT_TRUE(FileSystem::writeAtomically(archivePath(), archiver.finish()));
    }

    // With a null password the "password" key is left out entirely, matching how the store writes
    // a sequence without a code.
    static Value sequenceEntry(const std::string& name, std::optional<std::string> password, bool isDefault,
        Value::Array paths = {})
    {
        Value entry = Value::Dictionary {};
        entry.set("name", name);
        if (password)
            entry.set("password", *password);
        entry.set("isDefault", isDefault);
        entry.set("paths", std::move(paths));
        return entry;
    }

    QTemporaryDir m_home;
};

TEST_F(TouchSequenceHelperTest, firstStartWritesOneDefaultSequenceAndTheDefaults)
{
    // The archive does not exist yet, yet readArchive succeeds just after. Asking isProtected
    // therefore loads the store and writes the defaults on a first start.
    EXPECT_FALSE(FileSystem::exists(archivePath()));
    EXPECT_FALSE(TouchSequenceHelper::isProtected());

    auto archive = readArchive();
    auto expectedKeys = AlwaysWrittenKeys;
    std::sort(expectedKeys.begin(), expectedKeys.end());
    EXPECT_EQ(keysOf(archive), expectedKeys);

    // A first start yields exactly one sequence, flagged as default, named "Default", with no
    // password key and an empty path list.
    auto& sequences = archive["TouchSequences"];
    ASSERT_TRUE(sequences.isArray());
    ASSERT_EQ(sequences.asArray()->size(), 1u);
    auto& entry = sequences.asArray()->front();
    EXPECT_EQ(entry.find("password"), nullptr);
    EXPECT_EQ(entry.find("isDefault"), Value(true));
    EXPECT_EQ(entry.find("paths") ? *entry.find("paths") : Value(), Value(Value::Array {}));
    EXPECT_EQ(entry.stringFor("name"), "Default");

    // Both time spans default to 5, protection and file protection default to off, and every
    // isFirstStart flag defaults to true.
    EXPECT_EQ(archive["timeSpanForSlideShow"], Value(5));
    EXPECT_EQ(archive["timeSpanForEntering"], Value(5));
    EXPECT_EQ(archive["IsProtected"], Value(false));
    EXPECT_EQ(archive["isEncrypted"], Value(false));
    for (auto& key : AlwaysWrittenKeys) {
        if (key.starts_with("isFirstStart")) {
            EXPECT_EQ(archive[key], Value(true)) << key;
        }
    }

    auto defaultSequence = TouchSequenceHelper::getDefaultTouchSequence();
    ASSERT_TRUE(defaultSequence);
    EXPECT_EQ(defaultSequence->password(), std::nullopt);
    EXPECT_EQ(TouchSequenceHelper::getTouchSequences().size(), 1u);
}

TEST_F(TouchSequenceHelperTest, archiveIsPrivateAndProtectedAsTheSwitchSays)
{
    // Loading writes the archive, which must then be readable and writable by its owner only
    // (0600), while the library folder grants nothing to group or others.
    TouchSequenceHelper::getDefaultTouchSequence();
    struct stat info {};
    ASSERT_EQ(::stat(archivePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(Paths::libraryDirectory().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u) << "the Library folder is open to others";
    EXPECT_EQ(FileSystem::protectionOf(archivePath()), FileSystem::Protection::None);

    // The file's protection class follows isEncrypted in both directions: Complete while set, None
    // once cleared. Each switch rewrites the file.
    TouchSequenceHelper::setIsEncrypted(true);
    EXPECT_EQ(FileSystem::protectionOf(archivePath()), FileSystem::Protection::Complete);
    TouchSequenceHelper::setIsEncrypted(false);
    EXPECT_EQ(FileSystem::protectionOf(archivePath()), FileSystem::Protection::None);
}

// Reads the archive with Python's property-list reader: the file is a keyed archive that any
// standard tool can follow, with booleans as booleans and time spans as integers.
TEST_F(TouchSequenceHelperTest, archiveReadsBackWithAStandardPropertyListTool)
{
    // A reset code, a tap code and one associated path are set so that every kind of value shows
    // up in the file.
    TouchSequenceHelper::setResetPassword(std::string("HG"));
    TouchSequenceHelper::getDefaultTouchSequence()->setPassword("ABC");
    TouchSequenceHelper::getDefaultTouchSequence()->assotiatedEntitiesPath().push_back("/vault/Pictures");
    TouchSequenceHelper::saveTouchSequences();

    // plain() follows UID references into $objects, turns keyed containers into dicts and the
    // others into lists, and tags booleans and integers so the JSON shows their types. The bool
    // test comes before the int test because a Python bool is also an int.
    const char* script = R"(
import json, plistlib, sys
archive = plistlib.load(open(sys.argv[1], 'rb'))
objects = archive['$objects']
def plain(value):
    if isinstance(value, plistlib.UID):
        value = objects[value.data]
    if isinstance(value, dict) and 'NS.keys' in value:
        return {plain(k): plain(v) for k, v in zip(value['NS.keys'], value['NS.objects'])}
    if isinstance(value, dict) and 'NS.objects' in value:
        return [plain(v) for v in value['NS.objects']]
    if isinstance(value, bool):
        return {'bool': value}
    if isinstance(value, int):
        return {'int': value}
    return value
print(json.dumps({'archiver': archive['$archiver'], 'keys': list(archive['$top'].keys()),
                  'top': {k: plain(v) for k, v in archive['$top'].items()}}))
)";
    // The Debian interpreter that scripts/setup installs; a shim found first on PATH can take
    // seconds to start.
    QString interpreter = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // Runs the script with the archive path as its argument and waits at most 20000 ms. A non-zero
    // exit fails the test with the script's stderr.
    QProcess python;
    python.start(interpreter, { "-c", script, QString::fromStdString(archivePath()) });
    ASSERT_TRUE(python.waitForFinished(20000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    auto reply = QJsonDocument::fromJson(python.readAllStandardOutput()).object();

    // The top-level keys are on disk in write order: resetPassword first, then the always-written
    // keys in the order of AlwaysWrittenKeys.
    EXPECT_EQ(reply["archiver"].toString(), "NSKeyedArchiver");
    QStringList expectedOrder { "resetPassword" };
    for (auto& key : AlwaysWrittenKeys)
        expectedOrder << QString::fromStdString(key);
    EXPECT_EQ(reply["keys"].toVariant().toStringList(), expectedOrder);

    auto top = reply["top"].toObject();
    EXPECT_EQ(top["resetPassword"].toString(), "HG");
    // Time spans decode as integers and flags as booleans, not as strings or reals.
    EXPECT_EQ(top["timeSpanForEntering"].toObject()["int"].toInt(), 5);
    EXPECT_EQ(top["IsProtected"].toObject()["bool"], QJsonValue(false));
    EXPECT_EQ(top["isFirstStartAppVault"].toObject()["bool"], QJsonValue(true));
    auto entry = top["TouchSequences"].toArray().at(0).toObject();
    EXPECT_EQ(entry["password"].toString(), "ABC");
    EXPECT_EQ(entry["isDefault"].toObject()["bool"], QJsonValue(true));
    EXPECT_EQ(entry["paths"].toArray(), QJsonArray { "/vault/Pictures" });
    EXPECT_EQ(entry["name"].toString(), "Default");
}

struct SetterCase {
    const char* name;
    std::function<void()> change;
    const char* key;
    // Each row applies its change to the same store, so later rows run on top of the earlier ones.
    std::optional<Value> expected; // nullopt: the key is not written
};

TEST_F(TouchSequenceHelperTest, everySetterRewritesTheWholeArchive)
{
    // The two emptied rows expect the key to disappear: an empty reset code is written like a null
    // one. The added sequence is named "Touch Sequence 0", the first generated name while only
    // "Default" is listed.
    const std::vector<SetterCase> cases {
        { "protection on", [] { TouchSequenceHelper::setIsProtected(true); }, "IsProtected", Value(true) },
        { "file protection on", [] { TouchSequenceHelper::setIsEncrypted(true); }, "isEncrypted", Value(true) },
        { "entry span", [] { TouchSequenceHelper::setTimeSpanForEntering(12); }, "timeSpanForEntering", Value(12) },
        { "slideshow span", [] { TouchSequenceHelper::setTimeSpanForSlideShow(30); }, "timeSpanForSlideShow", Value(30) },
        { "reset code", [] { TouchSequenceHelper::setResetPassword(std::string("CDE")); }, "resetPassword", Value("CDE") },
        { "reset code emptied", [] { TouchSequenceHelper::setResetPassword(std::string()); }, "resetPassword", std::nullopt },
        { "reset code set again", [] { TouchSequenceHelper::setResetPassword(std::string("A")); }, "resetPassword", Value("A") },
        { "reset code nil", [] { TouchSequenceHelper::setResetPassword(std::nullopt); }, "resetPassword", std::nullopt },
        { "settings help", [] { TouchSequenceHelper::setIsFirstStartSettings(false); }, "isFirstStartSettings", Value(false) },
        { "protection help", [] { TouchSequenceHelper::setIsFirstStartProtection(false); }, "isFirstStartProtection", Value(false) },
        { "main menu help", [] { TouchSequenceHelper::setIsFirstStartMainMenu(false); }, "isFirstStartMainMenu", Value(false) },
        { "recorder help", [] { TouchSequenceHelper::setIsFirstStartTouchSequence(false); }, "isFirstStartTouchSequence", Value(false) },
        { "hide behind help", [] { TouchSequenceHelper::setIsFirstStartHideBehind(false); }, "isFirstStartHideBehind", Value(false) },
        { "app vault help", [] { TouchSequenceHelper::setIsFirstStartAppVault(false); }, "isFirstStartAppVault", Value(false) },
        { "added sequence", [] {
              auto sequence = std::make_shared<TouchSequence>();
              sequence->setName(TouchSequenceHelper::generateNameForTouchSequence());
              TouchSequenceHelper::addTouchSequence(sequence);
          },
          "TouchSequences", std::nullopt },
    };
    // Loads the store first, so the first row rewrites an existing archive rather than creating
    // one.
    TouchSequenceHelper::getDefaultTouchSequence();
    for (auto& row : cases) {
        SCOPED_TRACE(row.name);
        row.change();
        auto archive = readArchive();
        // Whatever a setter changes, the rewritten archive still carries every always-written key,
        // so no setter writes only its own key.
        for (auto& key : AlwaysWrittenKeys)
            EXPECT_TRUE(archive.contains(key)) << key;
        if (std::string(row.key) == "TouchSequences") {
            EXPECT_EQ(archive[row.key].asArray()->size(), 2u);
            EXPECT_EQ(archive[row.key].asArray()->back().stringFor("name"), "Touch Sequence 0");
        } else if (row.expected) {
            EXPECT_EQ(archive[row.key], *row.expected);
        } else {
            EXPECT_FALSE(archive.contains(row.key));
        }
    }
    // Each change stayed in the archive while the next ones were made.
    auto archive = readArchive();
    // The earlier changes for entry span, settings help and protection are still in the archive
    // after all the later rows.
    EXPECT_EQ(archive["timeSpanForEntering"], Value(12));
    EXPECT_EQ(archive["isFirstStartSettings"], Value(false));
    EXPECT_EQ(archive["IsProtected"], Value(true));
}

TEST_F(TouchSequenceHelperTest, aRefusedWriteLeavesMemoryAsTheDiskHoldsIt)
{
    struct Case {
        const char* name;
        std::function<bool()> change;
    };
    // Each row is one kind of write: a single setter, an in-place change to a sequence followed by
    // an explicit save, an addition, several settings at once, and a full reset.
    const Case cases[] = {
        { "protection off", [] { return TouchSequenceHelper::setIsProtected(false); } },
        { "reset code cleared", [] { return TouchSequenceHelper::setResetPassword(std::nullopt); } },
        { "entry span", [] { return TouchSequenceHelper::setTimeSpanForEntering(30); } },
        { "first-start flag", [] { return TouchSequenceHelper::setIsFirstStartAppVault(true); } },
        { "tap code changed in place", [] {
             TouchSequenceHelper::getDefaultTouchSequence()->setPassword("HHH");
             TouchSequenceHelper::getDefaultTouchSequence()->assotiatedEntitiesPath().push_back("/vault/Text");
             return TouchSequenceHelper::saveTouchSequences();
         } },
        { "sequence added", [] {
             auto sequence = std::make_shared<TouchSequence>();
             sequence->setName("extra");
             return TouchSequenceHelper::addTouchSequence(sequence);
         } },
        { "several settings at once", [] {
             return TouchSequenceHelper::setProtectionSettings({ false, 40, std::nullopt, false });
         } },
        { "reset", [] { return TouchSequenceHelper::resetSettings(); } },
    };
    // Every row starts from scratch: state is dropped, the file is removed, and a known state is
    // stored. That state is code "AB", protection on, entry span 12, reset code "reset", file
    // protection on, and the app vault flag cleared.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TouchSequenceHelper::remove();
        FileSystem::removeItem(archivePath());
        auto defaultSequence = TouchSequenceHelper::getDefaultTouchSequence();
        defaultSequence->setPassword("AB");
        // Going by the checks that follow, the four fields set protection, the entry span, the
        // reset code and file protection, in that order.
        ASSERT_TRUE(TouchSequenceHelper::setProtectionSettings({ true, 12, std::string("reset"), true }));
        ASSERT_TRUE(TouchSequenceHelper::setIsFirstStartAppVault(false));

        // Only the next write fails, with ENOSPC. The change must then report false and restore
        // everything it touched.
        FileSystem::failNext(FileSystem::Operation::Write, ENOSPC);
        EXPECT_FALSE(c.change()) << "the caller hears that the disk refused it";
        EXPECT_TRUE(TouchSequenceHelper::isProtected());
        EXPECT_EQ(TouchSequenceHelper::getResetPassword(), "reset");
        EXPECT_EQ(TouchSequenceHelper::getTimeSpanForEntering(), 12);
        EXPECT_TRUE(TouchSequenceHelper::isEncrypted());
        EXPECT_FALSE(TouchSequenceHelper::isFirstStartAppVault());
        // The in-place row changed the password and paths on this very object. A rollback must
        // restore them on the same object, not replace it with a reloaded copy.
        EXPECT_EQ(TouchSequenceHelper::getDefaultTouchSequence(), defaultSequence) << "the same sequence, put back in place";
        EXPECT_EQ(defaultSequence->password(), "AB");
        EXPECT_TRUE(defaultSequence->assotiatedEntitiesPath().empty());
        EXPECT_EQ(TouchSequenceHelper::getTouchSequences().size(), 1u);

        // The next, unrelated change writes what was stored, nothing of the refused one.
        ASSERT_TRUE(TouchSequenceHelper::setTimeSpanForSlideShow(9));
        auto archive = readArchive();
        EXPECT_EQ(archive["IsProtected"], Value(true));
        EXPECT_EQ(archive["resetPassword"], Value("reset"));
        EXPECT_EQ(archive["timeSpanForEntering"], Value(12));
        EXPECT_EQ(archive["isFirstStartAppVault"], Value(false));
        ASSERT_EQ(archive["TouchSequences"].asArray()->size(), 1u);
        EXPECT_EQ(archive["TouchSequences"].asArray()->front().stringFor("password"), "AB");
    }
}

TEST_F(TouchSequenceHelperTest, storedSettingsReadBackAfterAProcessRestart)
{
    // Sets a code, a path, protection, the entry span, a reset code and one first-start flag. Each
    // setter saves, and the in-place changes to the sequence are saved by the setters that follow
    // them.
    TouchSequenceHelper::getDefaultTouchSequence()->setPassword("ABCD");
    TouchSequenceHelper::getDefaultTouchSequence()->assotiatedEntitiesPath().push_back("/vault/Pictures");
    TouchSequenceHelper::setIsProtected(true);
    TouchSequenceHelper::setTimeSpanForEntering(9);
    TouchSequenceHelper::setResetPassword(std::string("HH"));
    TouchSequenceHelper::setIsFirstStartMainMenu(false);
    auto current = TouchSequenceHelper::getDefaultTouchSequence();
    // The current sequence is the lock's runtime result. The test expects it to be cleared by
    // remove() and never read back.
    TouchSequenceHelper::setCurrentTouchSequence(current);

    TouchSequenceHelper::remove();

    EXPECT_EQ(TouchSequenceHelper::getCurrentTouchSequence(), nullptr) << "the lock's result is never stored";
    auto sequence = TouchSequenceHelper::getDefaultTouchSequence();
    ASSERT_TRUE(sequence);
    EXPECT_EQ(sequence->password(), "ABCD");
    EXPECT_EQ(sequence->assotiatedEntitiesPath(), std::vector<std::string> { "/vault/Pictures" });
    // The sequence's own entry span follows the store's span of 9, as a double.
    EXPECT_EQ(sequence->timeSpanForEntering(), 9.0);
    EXPECT_TRUE(TouchSequenceHelper::isProtected());
    EXPECT_EQ(TouchSequenceHelper::getTimeSpanForEntering(), 9);
    EXPECT_EQ(TouchSequenceHelper::getResetPassword(), "HH");
    EXPECT_FALSE(TouchSequenceHelper::isFirstStartMainMenu());
    // Only isFirstStartMainMenu was cleared, so the app vault flag keeps its default of true.
    EXPECT_TRUE(TouchSequenceHelper::isFirstStartAppVault());
}

TEST_F(TouchSequenceHelperTest, setterBeforeTheFirstLoadKeepsTheStoredSequences)
{
    // The archive holds only three keys and has no isFirstStart entries. A setter called before
    // anything is loaded must load this archive first, or its save would replace the stored
    // sequence with a fresh default.
    writeArchive({
        { "TouchSequences", Value::Array { sequenceEntry("Default", "ABC", true, { "/vault/Pictures" }) } },
        { "timeSpanForEntering", 7 },
        { "IsProtected", true },
    });
    TouchSequenceHelper::setIsFirstStartSettings(false);

    auto archive = readArchive();
    ASSERT_EQ(archive["TouchSequences"].asArray()->size(), 1u);
    auto& entry = archive["TouchSequences"].asArray()->front();
    EXPECT_EQ(entry.stringFor("password"), "ABC");
    EXPECT_EQ(*entry.find("paths"), Value(Value::Array { "/vault/Pictures" }));
    EXPECT_EQ(archive["timeSpanForEntering"], Value(7));
    EXPECT_EQ(archive["IsProtected"], Value(true));
    EXPECT_EQ(archive["isFirstStartSettings"], Value(false));
}

TEST_F(TouchSequenceHelperTest, loadingAgainReplacesTheListInsteadOfAddingToIt)
{
    // The first query loads two sequences. Two explicit loads after it must replace the list each
    // time rather than add to it, so the count stays at 2.
    writeArchive({ { "TouchSequences", Value::Array { sequenceEntry("Default", "AB", true), sequenceEntry("Other", "CD", false) } } });
    EXPECT_EQ(TouchSequenceHelper::getTouchSequences().size(), 2u);
    TouchSequenceHelper::loadTouchSequences();
    TouchSequenceHelper::loadTouchSequences();
    EXPECT_EQ(TouchSequenceHelper::getTouchSequences().size(), 2u);
    EXPECT_EQ(TouchSequenceHelper::getDefaultTouchSequence()->password(), "AB");
}

TEST_F(TouchSequenceHelperTest, defaultIsSettledWhenTheArchiveFlagsNone)
{
    struct Case {
        const char* name;
        Value::Array sequences;
        std::string expectedDefault;
        size_t expectedCount;
    };
    // With no default flag the first sequence becomes the default, with several flags the last one
    // wins, and an empty list gets a new "Default", bringing the count to 1.
    const std::vector<Case> cases {
        { "none flagged: the first", { sequenceEntry("First", "AB", false), sequenceEntry("Second", "CD", false) }, "First", 2 },
        { "two flagged: the last", { sequenceEntry("First", "AB", true), sequenceEntry("Second", "CD", true) }, "Second", 2 },
        { "empty list: a new one", {}, "Default", 1 },
    };
    for (auto& row : cases) {
        SCOPED_TRACE(row.name);
        TouchSequenceHelper::remove();
        writeArchive({ { "TouchSequences", row.sequences }, { "IsProtected", true } });
        auto defaultSequence = TouchSequenceHelper::getDefaultTouchSequence();
        ASSERT_TRUE(defaultSequence);
        EXPECT_EQ(defaultSequence->name(), row.expectedDefault);
        EXPECT_TRUE(defaultSequence->isDefault());
        EXPECT_EQ(TouchSequenceHelper::getTouchSequences().size(), row.expectedCount);
        // Settling the default must not reset the rest: IsProtected = true from the planted
        // archive survives.
        EXPECT_TRUE(TouchSequenceHelper::isProtected()) << "settling the default kept the other settings";
        // Asking again does not load again.
        EXPECT_EQ(TouchSequenceHelper::getDefaultTouchSequence(), defaultSequence);
        EXPECT_EQ(TouchSequenceHelper::getTouchSequences().size(), row.expectedCount);
    }
}

TEST_F(TouchSequenceHelperTest, timeSpansReadBackInsideTheirRange)
{
    struct Case {
        const char* name;
        std::optional<Value> stored;
        int expected;
    };
    // Values below 1, missing values, NaN and non-numbers fall back to the default 5, and values
    // above 60 are capped at 60. A real such as 7.0 is read as the integer 7, and -1e300 falls
    // back to 5 rather than being clamped to 1.
    const std::vector<Case> cases {
        { "missing", std::nullopt, 5 },
        { "zero", Value(0), 5 },
        { "negative", Value(-4), 5 },
        { "not a number", Value("12"), 5 },
        { "smallest", Value(1), 1 },
        { "in range", Value(12), 12 },
        { "largest", Value(60), 60 },
        { "too large", Value(3600), 60 },
        { "stored as a real", Value(7.0), 7 },
        { "a huge real", Value(1e300), 60 },
        { "a huge negative real", Value(-1e300), 5 },
        { "infinity", Value(std::numeric_limits<double>::infinity()), 60 },
        { "minus infinity", Value(-std::numeric_limits<double>::infinity()), 5 },
        { "not a number at all", Value(std::numeric_limits<double>::quiet_NaN()), 5 },
    };
    for (auto& row : cases) {
        SCOPED_TRACE(row.name);
        TouchSequenceHelper::remove();
        // The same stored value goes into both span keys, so both getters and the default
        // sequence's own span are checked against one expected number.
        std::vector<std::pair<std::string, Value>> entries { { "TouchSequences", Value::Array { sequenceEntry("Default", std::nullopt, true) } } };
        if (row.stored) {
            entries.emplace_back("timeSpanForSlideShow", *row.stored);
            entries.emplace_back("timeSpanForEntering", *row.stored);
        }
        writeArchive(entries);
        EXPECT_EQ(TouchSequenceHelper::getTimeSpanForEntering(), row.expected);
        EXPECT_EQ(TouchSequenceHelper::getTimeSpanForSlideShow(), row.expected);
        EXPECT_EQ(TouchSequenceHelper::getDefaultTouchSequence()->timeSpanForEntering(), double(row.expected));
    }
    // The setters keep the same rule: 0 becomes 5, not 1, and 61 is capped at 60.
    TouchSequenceHelper::setTimeSpanForEntering(0);
    EXPECT_EQ(TouchSequenceHelper::getTimeSpanForEntering(), 5);
    TouchSequenceHelper::setTimeSpanForSlideShow(61);
    EXPECT_EQ(TouchSequenceHelper::getTimeSpanForSlideShow(), 60);
}

TEST_F(TouchSequenceHelperTest, undecodableArchiveIsKeptAsideAndReplacedByDefaults)
{
    FileSystem::createDirectory(Paths::libraryDirectory(), 0700);
    // Plain text, so the file exists and reads but cannot be decoded.
    const std::string garbage = "not an archive at all";
    ASSERT_TRUE(FileSystem::writeAtomically(archivePath(), garbage));

    // Stderr is captured to confirm that the log names the file kept aside.
    testing::internal::CaptureStderr();
    auto defaultSequence = TouchSequenceHelper::getDefaultTouchSequence();
    auto log = testing::internal::GetCapturedStderr();

    ASSERT_TRUE(defaultSequence);
    EXPECT_EQ(defaultSequence->password(), std::nullopt);
    EXPECT_NE(log.find("TouchSequences.damaged"), std::string::npos) << log;
    // The damaged bytes are moved unchanged to "TouchSequences.damaged", and a fresh archive with
    // one default sequence takes the file's place.
    EXPECT_EQ(FileSystem::readTextFile(archivePath() + ".damaged"), garbage);
    EXPECT_EQ(readArchive()["TouchSequences"].asArray()->size(), 1u);

    // A second damaged archive does not replace the first one kept.
    TouchSequenceHelper::remove();
    // The explicit length keeps the leading NUL bytes in the written data.
    ASSERT_TRUE(FileSystem::writeAtomically(archivePath(), std::string("\x00\x01 also broken", 15)));
    TouchSequenceHelper::getDefaultTouchSequence();
    // The first copy kept aside is not overwritten. The second damaged file goes to ".damaged-2"
    // instead.
    EXPECT_EQ(FileSystem::readTextFile(archivePath() + ".damaged"), garbage);
    EXPECT_TRUE(FileSystem::exists(archivePath() + ".damaged-2"));
}

TEST_F(TouchSequenceHelperTest, unreadableArchiveIsLeftUntouchedAndTheStoreFailsClosed)
{
    struct Case {
        const char* name;
        std::function<void()> makeUnreadable;
    };
    // Two ways to make the archive unreadable as opposed to undecodable: a one-off read error
    // (EIO), and a folder at the archive's path that has a file inside.
    const Case cases[] = {
        { "an I/O error", [] { FileSystem::failNext(FileSystem::Operation::Read, EIO); } },
        { "a folder where the archive should be", [this] {
             FileSystem::removeItem(archivePath());
             ASSERT_TRUE(FileSystem::createDirectory(archivePath()));
             ASSERT_TRUE(FileSystem::writeAtomically(archivePath() + "/inside", std::string("kept")));
         } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TouchSequenceHelper::remove();
        // Protection off: a readable archive would open the vault without a tap.
        writeArchive({ { "TouchSequences", Value::Array { sequenceEntry("Default", "AB", true) } }, { "IsProtected", false } });
        auto before = FileSystem::readFile(archivePath());
        c.makeUnreadable();
        // Noted before loading, since it decides which of the two "left untouched" checks applies.
        bool isFolder = FileSystem::isDirectory(archivePath());

        testing::internal::CaptureStderr();
        // The load, a setter and a full reset all run while the archive cannot be read. None of
        // them may write, move or create anything in the library folder.
        auto defaultSequence = TouchSequenceHelper::getDefaultTouchSequence();
        TouchSequenceHelper::setIsFirstStartMainMenu(false);
        TouchSequenceHelper::resetSettings();
        auto log = testing::internal::GetCapturedStderr();

        EXPECT_TRUE(TouchSequenceHelper::isArchiveUnreadable());
        ASSERT_TRUE(defaultSequence);
        // Failing closed means no tap code exists and protection is reported on, so no entry can
        // succeed.
        EXPECT_EQ(defaultSequence->password(), std::nullopt) << "no code can match";
        EXPECT_TRUE(TouchSequenceHelper::isProtected()) << "so the entry fails when the time runs out";
        EXPECT_NE(log.find("could not be read"), std::string::npos) << log;
        if (isFolder)
            EXPECT_EQ(FileSystem::readTextFile(archivePath() + "/inside"), "kept");
        else
            EXPECT_EQ(FileSystem::readFile(archivePath()), before) << "nothing was written over it";
        EXPECT_EQ(FileSystem::listDirectory(Paths::libraryDirectory()), std::vector<std::string> { "TouchSequences" })
            << "nothing was set aside or left beside it";
    }
    // After the unreadable state is dropped and a readable archive is back, the store reads it
    // normally, so the unreadable state is kept only in memory.
    TouchSequenceHelper::remove();
    FileSystem::removeItem(archivePath());
    writeArchive({ { "TouchSequences", Value::Array { sequenceEntry("Default", "AB", true) } } });
    EXPECT_EQ(TouchSequenceHelper::getDefaultTouchSequence()->password(), "AB") << "the next launch reads it again";
}

TEST_F(TouchSequenceHelperTest, isEncryptedAnswersNoUntilTheStoreIsLoaded)
{
    // The planted archive has isEncrypted set, but the getter does not load: it reports false
    // until something else loads the store.
    writeArchive({ { "TouchSequences", Value::Array { sequenceEntry("Default", std::nullopt, true) } }, { "isEncrypted", true } });
    EXPECT_FALSE(TouchSequenceHelper::isEncrypted());
    EXPECT_FALSE(TouchSequenceHelper::isEncrypted()) << "asking does not load";
    TouchSequenceHelper::getDefaultTouchSequence();
    EXPECT_TRUE(TouchSequenceHelper::isEncrypted());
}

TEST_F(TouchSequenceHelperTest, generatedNamesSkipEveryPrefixOfAnExistingName)
{
    // With "Touch Sequence 0" and "Touch Sequence 10" listed, 0 is taken and 1 is skipped because
    // "Touch Sequence 1" is a prefix of "Touch Sequence 10", so the next free number is 2.
    for (auto name : { "Touch Sequence 0", "Touch Sequence 10" }) {
        auto sequence = std::make_shared<TouchSequence>();
        sequence->setName(name);
        TouchSequenceHelper::addTouchSequence(sequence);
    }
    EXPECT_EQ(TouchSequenceHelper::generateNameForTouchSequence(), "Touch Sequence 2");
}

TEST_F(TouchSequenceHelperTest, defaultSequenceIsNeverRemovedAndNothingIsWritten)
{
    auto defaultSequence = TouchSequenceHelper::getDefaultTouchSequence();
    // The archive is deleted first, so any save by the removals that follow would bring it back.
    ASSERT_TRUE(FileSystem::removeItem(archivePath()));
    // Removing the default sequence, or a null one, is a no-op that writes nothing.
    TouchSequenceHelper::removeTouchSequence(defaultSequence);
    TouchSequenceHelper::removeTouchSequence(nullptr);
    EXPECT_FALSE(FileSystem::exists(archivePath()));
    EXPECT_EQ(TouchSequenceHelper::getTouchSequences().size(), 1u);

    auto other = std::make_shared<TouchSequence>();
    TouchSequenceHelper::addTouchSequence(other);
    // Adding a sequence that is already listed is ignored, so the count stays at 2.
    TouchSequenceHelper::addTouchSequence(other);
    EXPECT_EQ(TouchSequenceHelper::getTouchSequences().size(), 2u) << "a listed sequence is not added twice";
    // Removing a non-default sequence saves: the archive is written again with one entry.
    TouchSequenceHelper::removeTouchSequence(other);
    EXPECT_EQ(TouchSequenceHelper::getTouchSequences().size(), 1u);
    EXPECT_EQ(readArchive()["TouchSequences"].asArray()->size(), 1u);
}

TEST_F(TouchSequenceHelperTest, aRefusedWriteLeavesTheListAsTheDiskHasIt)
{
    auto defaultSequence = TouchSequenceHelper::getDefaultTouchSequence();
    auto other = std::make_shared<TouchSequence>();
    // A failed add leaves only the default in memory.
    FileSystem::failNext(FileSystem::Operation::Write, ENOSPC);
    EXPECT_FALSE(TouchSequenceHelper::addTouchSequence(other));
    EXPECT_EQ(TouchSequenceHelper::getTouchSequences(), TouchSequenceHelper::TouchSequenceList { defaultSequence });

    ASSERT_TRUE(TouchSequenceHelper::addTouchSequence(other));
    // A failed remove keeps the sequence listed in memory, in its place. The disk still has both
    // entries from the successful add before it.
    FileSystem::failNext(FileSystem::Operation::Write, EIO);
    EXPECT_FALSE(TouchSequenceHelper::removeTouchSequence(other));
    EXPECT_EQ(TouchSequenceHelper::getTouchSequences(), (TouchSequenceHelper::TouchSequenceList { defaultSequence, other }));
    EXPECT_EQ(readArchive()["TouchSequences"].asArray()->size(), 2u);
}

TEST_F(TouchSequenceHelperTest, sequenceMayBeDeletedOnlyWhenOthersKeepEachOfItsFolders)
{
    // Each sequence is added to the list with the given paths, so the default, which has no paths,
    // is also listed.
    auto make = [](std::vector<std::string> paths) {
        auto sequence = std::make_shared<TouchSequence>();
        sequence->assotiatedEntitiesPath() = std::move(paths);
        TouchSequenceHelper::addTouchSequence(sequence);
        return sequence;
    };
    auto withoutFolders = make({});
    auto shared = make({ "/vault/A", "/vault/B" });
    auto keepsA = make({ "/vault/A" });
    auto keepsB = make({ "/vault/B", "/vault/C" });

    // A sequence can be deleted when each of its folders is also associated with some other
    // sequence. A sequence with no folders is always deletable, shared keeps A and B through
    // keepsA and keepsB, and keepsA keeps A through shared.
    EXPECT_TRUE(TouchSequenceHelper::canDeleteTouchSequence(withoutFolders));
    EXPECT_TRUE(TouchSequenceHelper::canDeleteTouchSequence(shared));
    EXPECT_TRUE(TouchSequenceHelper::canDeleteTouchSequence(keepsA));
    EXPECT_FALSE(TouchSequenceHelper::canDeleteTouchSequence(keepsB)) << "/vault/C is only associated here";
}

TEST_F(TouchSequenceHelperTest, resetKeepsFileProtectionFlagsAndAssociations)
{
    auto defaultSequence = TouchSequenceHelper::getDefaultTouchSequence();
    defaultSequence->setPassword("ABC");
    defaultSequence->assotiatedEntitiesPath().push_back("/vault/Pictures");
    auto other = std::make_shared<TouchSequence>();
    other->setPassword("DE");
    TouchSequenceHelper::addTouchSequence(other);
    TouchSequenceHelper::setIsEncrypted(true);
    TouchSequenceHelper::setIsProtected(true);
    TouchSequenceHelper::setTimeSpanForEntering(20);
    TouchSequenceHelper::setTimeSpanForSlideShow(20);
    TouchSequenceHelper::setResetPassword(std::string("HG"));
    TouchSequenceHelper::setIsFirstStartAppVault(false);

    // The reset drops the reset code, turns protection off and returns both spans to 5. File
    // protection, the first-start flags and every associated path are kept.
    TouchSequenceHelper::resetSettings();

    auto archive = readArchive();
    EXPECT_FALSE(archive.contains("resetPassword"));
    EXPECT_EQ(archive["IsProtected"], Value(false));
    EXPECT_EQ(archive["timeSpanForEntering"], Value(5));
    EXPECT_EQ(archive["timeSpanForSlideShow"], Value(5));
    EXPECT_EQ(archive["isEncrypted"], Value(true));
    EXPECT_EQ(archive["isFirstStartAppVault"], Value(false));
    auto& sequences = *archive["TouchSequences"].asArray();
    ASSERT_EQ(sequences.size(), 2u);
    // Only the default sequence loses its code. The other sequence keeps "DE".
    EXPECT_EQ(sequences[0].find("password"), nullptr);
    EXPECT_EQ(*sequences[0].find("paths"), Value(Value::Array { "/vault/Pictures" }));
    EXPECT_EQ(sequences[1].stringFor("password"), "DE");
}

TEST_F(TouchSequenceHelperTest, tapAndResetCodesNeverReachTheLog)
{
    // Covers a save with each code and a reload after remove(). Neither code may show up anywhere
    // in stderr.
    testing::internal::CaptureStderr();
    TouchSequenceHelper::getDefaultTouchSequence()->setPassword("GFEDCBA");
    TouchSequenceHelper::setResetPassword(std::string("HAHAHA"));
    TouchSequenceHelper::remove();
    TouchSequenceHelper::getDefaultTouchSequence();
    auto log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("GFEDCBA"), std::string::npos);
    EXPECT_EQ(log.find("HAHAHA"), std::string::npos);
}

}
