/*
 * Tests KeyedArchiver and KeyedUnarchiver on keyed archives: property lists holding $archiver,
 * $version, $top and an $objects table that values refer to by UID. A sample settings dictionary
 * is encoded, then decoded and compared, and its binary layout is checked. Python's plistlib and
 * plistutil must read it when they are installed. Hand-built archives cover forms other writers
 * use, plus hostile inputs that decode and decodeNumbers must both reject. decodeNumbers, the
 * quick reader for archives of numbers and nil only, must either decline or give decode's answer.
 */
#include "platform/core/FileSystem.h"
#include "platform/core/KeyedArchive.h"
#include "platform/core/PropertyList.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Format = PropertyList::Format;

// One touch sequence as a dictionary of name, isDefault and paths, nested inside the array of the
// sample settings.
Value sequence(const char* name, bool isDefault, Value::Array paths)
{
    Value entry;
    entry.set("name", name);
    entry.set("isDefault", isDefault);
    entry.set("paths", std::move(paths));
    return entry;
}

// One value of each kind the archiver handles: string, array of dictionaries, integer, boolean,
// data, date and null. This list order is the key order the Python reader expects back.
std::vector<std::pair<std::string, Value>> settingsValues()
{
    return {
        { "resetPassword", "1234" },
        { "TouchSequences", Value::Array { sequence("Default", true, {}), sequence("Holiday", false, { "/a/b", "Grüße ✓" }) } },
        { "timeSpanForSlideShow", 5 },
        { "IsProtected", true },
        { "photo", Value::Data { 0x89, 'P', 'N', 'G', 0 } },
        { "saved", Value::Date { 12345.5 } },
        { "nothing", Value() },
    };
}

// Encodes the pairs in list order; finish returns the archive bytes.
Value::Data settingsArchive()
{
    KeyedArchiver archiver;
    for (const auto& [key, value] : settingsValues())
        archiver.encode(key, value);
    return archiver.finish();
}

Value::Dictionary asDictionary(const std::vector<std::pair<std::string, Value>>& pairs)
{
    return Value::Dictionary(pairs.begin(), pairs.end());
}

// Round trip: every value, including the null and the date, must come back equal.
TEST(KeyedArchive, decodesWhatItEncodes)
{
    auto decoded = KeyedUnarchiver::decode(settingsArchive());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(Value(*decoded), Value(asDictionary(settingsValues())));
}

TEST(KeyedArchive, laysOutTheArchiveAsThePlatformDoes)
{
    Value::Data bytes = settingsArchive();
    // A binary property list begins with the eight bytes "bplist00".
    ASSERT_TRUE(bytes.size() > 8 && std::equal(bytes.begin(), bytes.begin() + 8, "bplist00"));
    auto root = PropertyList::parse(bytes);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->stringFor("$archiver"), "NSKeyedArchiver");
    ASSERT_TRUE(root->find("$version") && root->find("$version")->isInteger());
    // $version must be stored as an integer with the value 100000, not as a real or a string.
    EXPECT_EQ(root->integerFor("$version"), 100000);
    const Value::Array& objects = *root->find("$objects")->asArray();
    EXPECT_EQ(objects.at(0), Value("$null"));
    // The null value is UID 0, which refers to the "$null" string at index 0 of $objects.
    EXPECT_EQ(root->find("$top")->find("nothing")->asUid()->value, 0u);

    // One class dictionary per class, however many objects use it.
    std::map<std::string, int> classes;
    for (const Value& object : objects) {
        if (auto name = object.find("$classname"))
            ++classes[*name->asString()];
    }
    // The two sequence dictionaries and the outer dictionary share one class entry. Strings,
    // numbers and data sit in $objects with no class.
    EXPECT_EQ(classes, (std::map<std::string, int> { { "NSDate", 1 }, { "NSMutableArray", 1 }, { "NSMutableDictionary", 1 } }));
    for (const Value& object : objects) {
        if (object.stringFor("$classname") == "NSMutableDictionary") {
            // The class entry lists the class followed by its ancestors down to NSObject.
            EXPECT_EQ(*object.find("$classes"), Value(Value::Array { "NSMutableDictionary", "NSDictionary", "NSObject" }));
        }
    }
}

// Reads the archive with Python's plistlib, which knows nothing of keyed archives: it must see
// an ordinary binary property list whose UIDs resolve, with the top-level keys in encode order.
const char* kPythonReader = R"(
import datetime, json, plistlib, sys
root = plistlib.load(open(sys.argv[1], 'rb'))
assert root['$archiver'] == 'NSKeyedArchiver', root['$archiver']
assert root['$version'] == 100000 and type(root['$version']) is int
objects = root['$objects']
assert objects[0] == '$null'
def resolve(ref):
    if not isinstance(ref, plistlib.UID):
        raise Exception('not a UID: %r' % (ref,))
    if ref.data == 0:
        return None
    o = objects[ref.data]
    if isinstance(o, dict):
        name = objects[o['$class'].data]['$classname']
        if name == 'NSMutableArray':
            return [resolve(r) for r in o['NS.objects']]
        if name == 'NSMutableDictionary':
            return {resolve(k): resolve(v) for k, v in zip(o['NS.keys'], o['NS.objects'])}
        if name == 'NSDate':
            return {'date': o['NS.time']}
        raise Exception('class ' + name)
    if isinstance(o, bytes):
        return {'data': list(o)}
    return o
top = root['$top']
print(json.dumps({'order': list(top.keys()), 'values': {k: resolve(v) for k, v in top.items()}}, sort_keys=True))
)";

// Skips when python3 is missing. The script prints the top-level keys in file order and the
// resolved values as sorted JSON, and that output must match exactly, down to the newline that
// print adds.
TEST(KeyedArchive, pythonPlistlibReadsOurArchive)
{
    QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir folder;
    std::string path = FileSystem::join(folder.path().toStdString(), "TouchSequences");
    ASSERT_TRUE(FileSystem::writeAtomically(path, settingsArchive()));

    QProcess process;
    process.start(python, { "-c", kPythonReader, QString::fromStdString(path) });
    // Waits at most 30 seconds, so a hanging interpreter fails the test.
    ASSERT_TRUE(process.waitForFinished(30000));
    std::string output = process.readAllStandardOutput().toStdString();
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    std::string expected = R"({"order": ["resetPassword", "TouchSequences", "timeSpanForSlideShow", "IsProtected", "photo", "saved", "nothing"], )"
                           R"("values": {"IsProtected": true, "TouchSequences": [{"isDefault": true, "name": "Default", "paths": []}, )"
                           R"({"isDefault": false, "name": "Holiday", "paths": ["/a/b", "Gr\u00fc\u00dfe \u2713"]}], "nothing": null, )"
                           R"("photo": {"data": [137, 80, 78, 71, 0]}, "resetPassword": "1234", "saved": {"date": 12345.5}, "timeSpanForSlideShow": 5}})"
                           "\n";
    EXPECT_EQ(output, expected);
}

// plistutil converts the binary archive to XML. Decoding that XML must give the same dictionary,
// so decode accepts the XML form as well.
TEST(KeyedArchive, plistutilConvertsOurArchive)
{
    QString plistutil = QStandardPaths::findExecutable("plistutil");
    if (plistutil.isEmpty())
        GTEST_SKIP() << "plistutil (libplist-utils) is not installed";
    QTemporaryDir folder;
    std::string archive = FileSystem::join(folder.path().toStdString(), "archive.bin");
    std::string xml = FileSystem::join(folder.path().toStdString(), "archive.xml");
    ASSERT_TRUE(FileSystem::writeAtomically(archive, settingsArchive()));

    QProcess process;
    process.start(plistutil, { "-i", QString::fromStdString(archive), "-o", QString::fromStdString(xml) });
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    auto text = FileSystem::readTextFile(xml);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("<string>NSKeyedArchiver</string>"), std::string::npos);
    // The XML form is an archive as good as the binary one.
    auto decoded = KeyedUnarchiver::decode(Value::Data(text->begin(), text->end()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(Value(*decoded), Value(asDictionary(settingsValues())));
}

// An archive written by hand, for forms other writers produce.
Value::Data archiveOf(Value top, Value::Array objects, Value archiver = "NSKeyedArchiver", Value version = 100000)
{
    // Each of the four parts is a parameter, so a test can set a wrong type or value in any of
    // them.
    Value root;
    root.set("$archiver", std::move(archiver));
    root.set("$version", std::move(version));
    root.set("$top", std::move(top));
    root.set("$objects", std::move(objects));
    return PropertyList::serialize(root, Format::Binary);
}

// Class entry with a two-step chain, shorter than the three-step one this archiver writes for
// dictionaries.
Value classDescription(const char* name)
{
    Value description;
    description.set("$classname", name);
    description.set("$classes", Value::Array { name, "NSObject" });
    return description;
}

Value object(std::initializer_list<std::pair<const std::string, Value>> members)
{
    return Value(Value::Dictionary(members));
}

// A reference to an index in $objects.
Value::Uid uid(uint64_t value)
{
    return { value };
}

// Covers a value stored inline in $top and a boolean stored as integer 1. NSMutableString and
// NSMutableData wrappers read as their contents, and an NSDate reads from an integer time. An
// NSDictionary mixes inline keys with references, and an NSArray refers twice to the same
// dictionary and once to UID 0.
TEST(KeyedArchive, acceptsTheFormsOtherWritersUse)
{
    Value top = object({ { "inline", "plain" }, { "flag", uid(1) }, { "text", uid(2) }, { "bytes", uid(4) }, { "when", uid(6) },
        { "map", uid(8) }, { "list", uid(10) } });
    Value::Array objects {
        "$null",
        1, // a boolean stored as an integer
        object({ { "NS.string", "wrapped" }, { "$class", uid(3) } }),
        classDescription("NSMutableString"),
        object({ { "NS.data", Value::Data { 7, 8 } }, { "$class", uid(5) } }),
        classDescription("NSMutableData"),
        object({ { "NS.time", 42 }, { "$class", uid(7) } }),
        classDescription("NSDate"),
        object({ { "NS.keys", Value::Array { "k", uid(2) } }, { "NS.objects", Value::Array { uid(1), 3.5 } }, { "$class", uid(9) } }),
        classDescription("NSDictionary"),
        object({ { "NS.objects", Value::Array { uid(8), uid(8), uid(0) } }, { "$class", uid(11) } }),
        classDescription("NSArray"),
    };
    auto decoded = KeyedUnarchiver::decode(archiveOf(top, objects));
    ASSERT_TRUE(decoded);
    // Key uid(2) resolves to "wrapped" and value uid(1) to 1, so the map reads {k: 1, wrapped:
    // 3.5}; both list entries equal it, and UID 0 becomes null.
    Value map = object({ { "k", 1 }, { "wrapped", 3.5 } });
    Value expected = object({ { "inline", "plain" }, { "flag", 1 }, { "text", "wrapped" }, { "bytes", Value::Data { 7, 8 } },
        { "when", Value::Date { 42 } }, { "map", map }, { "list", Value::Array { map, map, Value() } } });
    EXPECT_EQ(Value(*decoded), expected);
    // The integer 1 still reads as true through boolFor.
    EXPECT_TRUE(Value(*decoded).boolFor("flag"));
}

// An object table of `length` arrays, each holding the next one `fanOut` times.
Value::Data chainedArchive(size_t length, size_t fanOut)
{
    // Index 0 holds $null and index 1 the array class, so array i sits at index i + 2 and refers
    // to index i + 3. For example, chainedArchive(3, 2) gives arrays at 2, 3 and 4: the first two
    // each hold two references to the next, and the last is empty.
    Value::Array objects { "$null", classDescription("NSArray") };
    for (size_t i = 0; i < length; ++i) {
        size_t next = objects.size() + 1;
        // With fanOut 2, each level doubles the paths to the last array, so 60 levels would unfold
        // into 2^59 copies of it. With fanOut 1, only the depth grows.
        Value::Array members(i + 1 < length ? fanOut : 0, Value(uid(next)));
        objects.push_back(object({ { "NS.objects", members }, { "$class", uid(1) } }));
    }
    return archiveOf(object({ { "root", uid(2) } }), objects);
}

// The bytes are made when the case runs: every test process registers the whole table.
struct HostileArchive {
    const char* name;
    std::function<Value::Data()> bytes;
};

class KeyedArchiveHostileInput : public testing::TestWithParam<HostileArchive> { };

// Decoding must fail and print at least one line to standard error, and decodeNumbers must decline
// the same bytes.
TEST_P(KeyedArchiveHostileInput, isRejectedWithALogLine)
{
    testing::internal::CaptureStderr();
    const Value::Data bytes = GetParam().bytes();
    auto decoded = KeyedUnarchiver::decode(bytes);
    std::string log = testing::internal::GetCapturedStderr();
    // The message is built only when the expectation fails, which is when decoded holds a value,
    // so the dereference happens only then.
    EXPECT_FALSE(decoded) << Value(*decoded).description();
    EXPECT_FALSE(log.empty());
    EXPECT_FALSE(KeyedUnarchiver::decodeNumbers(bytes)) << "the quick reader declines it too";
}

// An NSArray whose class reference is index 1, where kArrayClass sits in the tables that use it.
Value arrayOf(Value::Array members)
{
    return object({ { "NS.objects", std::move(members) }, { "$class", uid(1) } });
}

const Value kArrayClass = classDescription("NSArray");

// Each case breaks one rule: bytes that are no archive, a wrong archiver name, a wrong version or
// version type, wrong container types, references past the table, cycles, a bare UID as an object,
// missing or unknown classes, malformed dictionaries, a string wrapper around a number, 200 levels
// of nesting, and sharing that would unfold exponentially.
INSTANTIATE_TEST_SUITE_P(Inputs, KeyedArchiveHostileInput,
    testing::Values(
        HostileArchive { "garbage", []() -> Value::Data { return { 'n', 'o', 'p', 'e' }; } },
        HostileArchive { "truncated", [] {
                            auto bytes = settingsArchive();
                            bytes.resize(bytes.size() / 2);
                            return bytes;
                        } },
        HostileArchive { "no dictionary", []() -> Value::Data { return PropertyList::serialize(Value::Array { "$null" }, Format::Binary); } },
        HostileArchive { "another archiver", []() -> Value::Data { return archiveOf(object({}), { "$null" }, "NSArchiver"); } },
        HostileArchive { "another version", []() -> Value::Data { return archiveOf(object({}), { "$null" }, "NSKeyedArchiver", 99999); } },
        HostileArchive { "version as a string", []() -> Value::Data { return archiveOf(object({}), { "$null" }, "NSKeyedArchiver", "100000"); } },
        HostileArchive { "top is no dictionary", []() -> Value::Data { return archiveOf(Value::Array {}, { "$null" }); } },
        HostileArchive { "objects are no array", [] {
                            Value root = object({ { "$archiver", "NSKeyedArchiver" }, { "$version", 100000 }, { "$top", object({}) }, { "$objects", "x" } });
                            return PropertyList::serialize(root, Format::Binary);
                        } },
        HostileArchive { "dangling top reference", []() -> Value::Data { return archiveOf(object({ { "root", uid(5) } }), { "$null" }); } },
        HostileArchive { "dangling member reference", []() -> Value::Data { return archiveOf(object({ { "root", uid(2) } }), { "$null", kArrayClass, arrayOf({ uid(9) }) }); } },
        HostileArchive { "dangling class reference", []() -> Value::Data { return archiveOf(object({ { "root", uid(1) } }), { "$null", object({ { "NS.objects", Value::Array {} }, { "$class", uid(7) } }) }); } },
        HostileArchive { "array containing itself", []() -> Value::Data { return archiveOf(object({ { "root", uid(2) } }), { "$null", kArrayClass, arrayOf({ uid(2) }) }); } },
        HostileArchive { "cycle through two arrays", []() -> Value::Data { return archiveOf(object({ { "root", uid(2) } }), { "$null", kArrayClass, arrayOf({ uid(3) }), arrayOf({ uid(2) }) }); } },
        HostileArchive { "bare reference as object", []() -> Value::Data { return archiveOf(object({ { "root", uid(1) } }), { "$null", uid(1) }); } },
        HostileArchive { "object without a class", []() -> Value::Data { return archiveOf(object({ { "root", uid(1) } }), { "$null", object({ { "NS.objects", Value::Array {} } }) }); } },
        HostileArchive { "unknown class", []() -> Value::Data { return archiveOf(object({ { "root", uid(2) } }), { "$null", classDescription("NSURL"), object({ { "$class", uid(1) } }) }); } },
        HostileArchive { "dictionary key is no string", []() -> Value::Data { return archiveOf(object({ { "root", uid(2) } }),
                                                             { "$null", classDescription("NSDictionary"),
                                                                 object({ { "NS.keys", Value::Array { 5 } }, { "NS.objects", Value::Array { 6 } }, { "$class", uid(1) } }) }); } },
        HostileArchive { "more keys than values", []() -> Value::Data { return archiveOf(object({ { "root", uid(2) } }),
                                                      { "$null", classDescription("NSDictionary"),
                                                          object({ { "NS.keys", Value::Array { "a", "b" } }, { "NS.objects", Value::Array { 6 } }, { "$class", uid(1) } }) }); } },
        HostileArchive { "string object holding a number", []() -> Value::Data { return archiveOf(object({ { "root", uid(2) } }), { "$null", classDescription("NSString"), object({ { "NS.string", 5 }, { "$class", uid(1) } }) }); } },
        HostileArchive { "nested too deeply", []() -> Value::Data { return chainedArchive(200, 1); } },
        HostileArchive { "shared objects expanding exponentially", []() -> Value::Data { return chainedArchive(60, 2); } }),
    [](const auto& info) {
        // Test parameter names may hold only letters, digits and underscores, so every other
        // character becomes an underscore. The cast keeps isalnum from getting a negative char.
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(uint8_t(c)))
                c = '_';
        return name;
    });

// decodeNumbers reads binary archives whose values are only numbers, booleans and nil, whether
// inline or behind a reference. It declines strings, arrays, the XML form, dangling references and
// a top that is no dictionary. Whenever it reads one, its result must equal decode's.
TEST(KeyedArchive, numberArchivesAreReadQuicklyWithTheSameAnswer)
{
    auto archived = [](const std::vector<std::pair<std::string, Value>>& entries) {
        KeyedArchiver archiver;
        for (const auto& [key, value] : entries)
            archiver.encode(key, value);
        return archiver.finish();
    };
    // Re-serializes the same archive as XML; the quick reader declines this form, though decode
    // accepts XML.
    auto asXml = [](const Value::Data& binary) { return PropertyList::serialize(*PropertyList::parse(binary), Format::Xml); };
    const struct {
        const char* label;
        Value::Data bytes;
        bool readQuickly;
    } cases[] = {
        { "a duration", archived({ { "Duration", 95 } }), true },
        { "folder preferences", archived({ { "ViewMode", 1 }, { "SortOrder", 0 } }), true },
        { "every kind of number, and nil",
            archived({ { "flag", true }, { "off", false }, { "ratio", 2.5 }, { "large", int64_t(-5000000000) },
                { "byte", 200 }, { "nothing", Value() } }),
            true },
        { "numbers stored inline", archiveOf(object({ { "inline", 7 }, { "real", 0.25 } }), { "$null" }), true },
        { "a manual order", archived({ { "ViewMode", 1 }, { "SortOrder", 6 }, { "FilesManualSort", Value::Array { "a", "b" } } }), false },
        { "a string", archived({ { "resetPassword", "1234" } }), false },
        { "the XML form", asXml(archived({ { "Duration", 95 } })), false },
        { "a number behind a reference past the table", archiveOf(object({ { "Duration", uid(3) } }), { "$null", 5 }), false },
        { "a top that is no dictionary", archiveOf(Value::Array {}, { "$null" }), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto quick = KeyedUnarchiver::decodeNumbers(c.bytes);
        EXPECT_EQ(quick.has_value(), c.readQuickly);
        if (!quick)
            continue;
        auto full = KeyedUnarchiver::decode(c.bytes);
        ASSERT_TRUE(full);
        EXPECT_EQ(Value(*quick), Value(*full));
    }
    // The quick result can be looked up by key, and 95 comes back as an integer.
    auto duration = KeyedUnarchiver::decodeNumbers(archived({ { "Duration", 95 } }));
    ASSERT_TRUE(duration);
    EXPECT_EQ(duration->at("Duration").asInteger(), 95);
}

// 100 levels decode, while the 200-level chain among the hostile inputs is rejected, so the depth
// limit lies between the two.
TEST(KeyedArchive, nestingWithinTheLimitIsRead)
{
    auto decoded = KeyedUnarchiver::decode(chainedArchive(100, 1));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->at("root").isArray());
}

} // namespace
