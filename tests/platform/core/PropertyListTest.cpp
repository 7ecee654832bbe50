/*
 * Checks PropertyList: serialize followed by parse gives back the same Value in both XML and
 * binary form, malformed or hostile input is refused with a line on stderr, and writeFile and
 * readFile store values in a private file replaced as a whole. It also checks
 * PropertyListScanner's limits on nesting depth and on the expansion of objects shared through
 * references, comparing them with nodes actually built. Binary inputs that serialize cannot
 * produce are assembled object by object with BinaryPlistBuilder.
 */
#include "platform/core/FileSystem.h"
#include "platform/core/PropertyList.h"
#include "platform/core/PropertyListScanner.h"
#include "tests/support/BinaryPlistBuilder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <cstdint>
#include <limits>
#include <sys/stat.h>

namespace {

using Format = PropertyList::Format;

Value::Data bytesOf(std::string_view text)
{
    return Value::Data(text.begin(), text.end());
}

using BinaryPlistBuilder::arrayObject;
using BinaryPlistBuilder::binaryPlist;

// Each object i an array holding object i + 1 `fanOut` times; the last one an empty array.
Value::Data chainOfArrays(size_t length, size_t fanOut)
{
    std::vector<Value::Data> objects;
    // Builds length - 1 arrays each referring to the next, then the empty last one; with fanOut 2
    // the references double at each level, so a short file expands into a tree of exponential
    // size.
    for (size_t i = 0; i + 1 < length; ++i)
        objects.push_back(arrayObject(std::vector<uint32_t>(fanOut, uint32_t(i + 1))));
    objects.push_back(arrayObject({}));
    return binaryPlist(objects);
}

std::string nestedXmlArrays(size_t depth)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    // Opens depth arrays and closes them all, giving exactly depth levels of nesting with no
    // content.
    for (size_t i = 0; i < depth; ++i)
        xml += "<array>";
    for (size_t i = 0; i < depth; ++i)
        xml += "</array>";
    return xml + "</plist>";
}

Value sampleDictionary()
{
    Value::Dictionary inner { { "name", "Grüße ✓" }, { "flag", false }, { "list", Value::Array { 1, "two", 3.5 } } };
    return Value(Value::Dictionary {
        { "true", true },
        { "zero", 0 },
        { "negative", -42 },
        { "smallest", std::numeric_limits<int64_t>::min() },
        { "largest", std::numeric_limits<int64_t>::max() },
        { "real", -0.15625 },
        { "huge real", 1.7976931348623157e308 },
        { "empty string", "" },
        { "data", Value::Data { 0, 1, 2, 255, 0 } },
        { "empty data", Value::Data {} },
        // XML keeps dates to the second.
        { "date", Value::Date { 1234 } },
        { "date before 2001", Value::Date { -86400 } },
        { "empty array", Value::Array {} },
        { "empty dictionary", Value::Dictionary {} },
        { "nested", Value(inner) },
    });
}

struct RoundTripCase {
    const char* name;
    Value value;
};

class PropertyListRoundTrip : public testing::TestWithParam<std::tuple<RoundTripCase, Format>> { };

// Each instance runs one value in one format: it serializes, checks that the bytes are detected as
// the chosen format, parses, and requires an equal Value.
TEST_P(PropertyListRoundTrip, givesBackTheSameValue)
{
    const auto& [testCase, format] = GetParam();
    Value::Data bytes = PropertyList::serialize(testCase.value, format);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(PropertyListScanner::isBinary(bytes.data(), bytes.size()), format == Format::Binary);
    auto parsed = PropertyList::parse(bytes);
    ASSERT_TRUE(parsed) << testCase.name;
    // On a mismatch prints the parsed and expected values side by side.
    EXPECT_EQ(*parsed, testCase.value) << parsed->description() << "\nexpected " << testCase.value.description();
}

INSTANTIATE_TEST_SUITE_P(Values, PropertyListRoundTrip,
    testing::Combine(testing::Values(
                         RoundTripCase { "every type", sampleDictionary() },
                         RoundTripCase { "top-level array", Value::Array { "a", Value::Array { Value::Array {} }, true } },
                         RoundTripCase { "top-level string", "just text & <markup>" },
                         RoundTripCase { "top-level integer", -1 },
                         RoundTripCase { "deeply nested", [] {
                                            Value v = Value::Array {};
                                            for (int i = 0; i < 100; ++i)
                                                v = Value::Array { v };
                                            return v;
                                        }() }),
        testing::Values(Format::Xml, Format::Binary)),
    [](const auto& info) {
        // Appends the format and turns every other non-alphanumeric character into an underscore,
        // since test names allow only letters, digits and underscores.
        std::string name = std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == Format::Xml ? "_xml" : "_binary");
        for (char& c : name)
            if (!std::isalnum(uint8_t(c)))
                c = '_';
        return name;
    });

TEST(PropertyList, binaryDatesKeepFractionsOnBothSidesOf2001)
{
    // Fractional seconds after, before and at the reference date; only the binary form is checked,
    // since XML keeps whole seconds.
    Value dates(Value::Array { Value::Date { 1234.5 }, Value::Date { -86400.25 }, Value::Date { 0 } });
    EXPECT_EQ(PropertyList::parse(PropertyList::serialize(dates, Format::Binary)), dates);
}

TEST(PropertyList, aNullCannotBeStored)
{
    // A null Value has no property-list form, so serialize gives empty data in either format.
    Value value(Value::Dictionary { { "missing", Value() } });
    EXPECT_TRUE(PropertyList::serialize(value, Format::Xml).empty());
    EXPECT_TRUE(PropertyList::serialize(Value::Array { 1, Value() }, Format::Binary).empty());
}

// The bytes are made when the case runs: every test process registers the whole table.
struct HostileCase {
    const char* name;
    std::function<Value::Data()> bytes;
};

class PropertyListHostileInput : public testing::TestWithParam<HostileCase> { };

TEST_P(PropertyListHostileInput, isRejectedWithALogLine)
{
    testing::internal::CaptureStderr();
    auto parsed = PropertyList::parse(GetParam().bytes());
    std::string log = testing::internal::GetCapturedStderr();
    // The streamed description is evaluated only when the expectation fails, that is when parsed
    // holds a value, so the dereference is valid.
    EXPECT_FALSE(parsed) << parsed->description();
    // Rejection must also leave a log line.
    EXPECT_FALSE(log.empty());
}

Value::Data truncated(Value::Data bytes, size_t keep)
{
    // Keeps at most keep bytes; a shorter input is returned unchanged.
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Inputs, PropertyListHostileInput,
    testing::Values(
        HostileCase { "empty", []() -> Value::Data { return {}; } },
        HostileCase { "garbage", []() -> Value::Data { return bytesOf("\x01\x02 not a property list at all \xff"); } },
        HostileCase { "magic only", []() -> Value::Data { return bytesOf("bplist00"); } },
        HostileCase { "truncated binary", []() -> Value::Data { return truncated(PropertyList::serialize(sampleDictionary(), Format::Binary), 100); } },
        HostileCase { "binary without its trailer", [] {
                         auto bytes = PropertyList::serialize(sampleDictionary(), Format::Binary);
                         bytes.resize(bytes.size() - 20);
                         return bytes;
                     } },
        HostileCase { "truncated XML", []() -> Value::Data { return truncated(PropertyList::serialize(sampleDictionary(), Format::Xml), 300); } },
        HostileCase { "array containing itself", []() -> Value::Data { return binaryPlist({ arrayObject({ 0 }) }); } },
        HostileCase { "reference past the table", []() -> Value::Data { return binaryPlist({ arrayObject({ 7 }) }); } },
        HostileCase { "root past the table", []() -> Value::Data { return binaryPlist({ arrayObject({}) }, 3); } },
        HostileCase { "count larger than the file", []() -> Value::Data { return binaryPlist({ { 0xAF, 0x13, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF } }); } },
        HostileCase { "binary nested too deeply", []() -> Value::Data { return chainOfArrays(PropertyListScanner::kMaxNestingDepth + 10, 1); } },
        HostileCase { "binary nested deeper than any stack", []() -> Value::Data { return chainOfArrays(200000, 1); } },
        HostileCase { "shared objects expanding exponentially", []() -> Value::Data { return chainOfArrays(40, 2); } },
        HostileCase { "arrays naming the next one twice, 17 levels", []() -> Value::Data { return chainOfArrays(18, 2); } },
        HostileCase { "XML nested too deeply", []() -> Value::Data { return bytesOf(nestedXmlArrays(PropertyListScanner::kMaxNestingDepth + 1)); } },
        HostileCase { "XML nested deeper than any stack", []() -> Value::Data { return bytesOf(nestedXmlArrays(200000)); } },
        HostileCase { "binary string holding a NUL", []() -> Value::Data { return binaryPlist({ { 0x53, 'a', 0, 'b' } }); } },
        HostileCase { "binary dictionary key holding a NUL", []() -> Value::Data { return binaryPlist({ { 0xD1, 0, 0, 0, 1, 0, 0, 0, 2 }, { 0x52, 'k', 0 }, { 0x09 } }); } },
        HostileCase { "binary string of invalid UTF-8", []() -> Value::Data { return binaryPlist({ { 0x54, 0x9F, 0x8F, 0xB6, 'x' } }); } },
        HostileCase { "XML referring to a NUL character", []() -> Value::Data { return bytesOf("<plist><string>a&#x00;b</string></plist>"); } },
        HostileCase { "XML with a raw NUL character", []() -> Value::Data { return bytesOf(std::string_view("<plist><string>a\0b</string></plist>", 35)); } },
        HostileCase { "XML with an unterminated comment", []() -> Value::Data { return bytesOf("<plist><!-- <array></array> </plist>"); } },
        HostileCase { "XML of the wrong element", []() -> Value::Data { return bytesOf("<?xml version=\"1.0\"?><plist><integer>x</string></plist>"); } }),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(uint8_t(c)))
                c = '_';
        return name;
    });

TEST(PropertyList, nestingWithinTheLimitIsRead)
{
    // A chain of kMaxNestingDepth - 1 arrays, just inside the limit.
    auto parsed = PropertyList::parse(chainOfArrays(PropertyListScanner::kMaxNestingDepth - 1, 1));
    ASSERT_TRUE(parsed);
    size_t depth = 0;
    // Counts only arrays that have a child, so the empty last array is left out and the depth is
    // one less than the number of arrays.
    for (const Value* v = &*parsed; v->asArray() && !v->asArray()->empty(); v = &v->asArray()->front())
        ++depth;
    EXPECT_EQ(depth, PropertyListScanner::kMaxNestingDepth - 2);
    // XML at exactly the limit is read; one level more is refused in the hostile table.
    EXPECT_TRUE(PropertyList::parse(bytesOf(nestedXmlArrays(PropertyListScanner::kMaxNestingDepth))));
}

// Counts every value, containers included, recursing into arrays and dictionary values; dictionary
// keys are not counted.
size_t nodesIn(const Value& value)
{
    size_t nodes = 1;
    if (auto array = value.asArray()) {
        for (const auto& item : *array)
            nodes += nodesIn(item);
    }
    if (auto dictionary = value.asDictionary()) {
        for (const auto& [key, item] : *dictionary)
            nodes += nodesIn(item);
    }
    return nodes;
}

// An array naming a second array `outer` times, which names `true` `inner` times: three
// objects and outer + inner references that expand to 1 + outer * (1 + inner) nodes.
Value::Data sharedArrays(size_t outer, size_t inner)
{
    // Object 0 refers to object 1 outer times and object 1 refers to object 2 inner times.
    return binaryPlist({ arrayObject(std::vector<uint32_t>(outer, 1)), arrayObject(std::vector<uint32_t>(inner, 2)), { 0x09 } });
}

TEST(PropertyList, expansionOfSharedObjectsIsBoundedByNodesCounted)
{
    struct Case {
        const char* name;
        size_t outer;
        size_t inner;
    };
    // The limit is taken for three objects and outer + inner references, as the builder makes
    // them.
    const auto limit = [](size_t outer, size_t inner) { return PropertyListScanner::expansionLimit(3, outer + inner); };
    const auto expanded = [](size_t outer, size_t inner) { return 1 + outer * (1 + inner); };
    const Case cases[] = {
        { "a shared array just within the proportion", 9, 7 },
        { "a shared array just past it", 10, 7 },
        { "only a leaf shared, many times", 1, 20000 },
        { "within the maximum", 1, PropertyListScanner::kMaxExpandedObjects - 2 },
        { "one node past the maximum", 1, PropertyListScanner::kMaxExpandedObjects - 1 },
    };
    for (auto& c : cases) {
        auto bytes = sharedArrays(c.outer, c.inner);
        bool within = expanded(c.outer, c.inner) <= limit(c.outer, c.inner);
        testing::internal::CaptureStderr();
        // The scanner's verdict must match the formula for every row.
        EXPECT_EQ(PropertyListScanner::withinLimits(bytes.data(), bytes.size()), within) << c.name;
        auto log = testing::internal::GetCapturedStderr();
        if (!within) {
            // A refusal must name the cause in the log.
            EXPECT_NE(log.find("too many objects"), std::string::npos) << c.name << ": " << log;
            continue;
        }
        // What the scanner let through builds exactly the nodes it counted (the largest case
        // is left to the benchmark: parsing it here would only cost time).
        if (expanded(c.outer, c.inner) < PropertyListScanner::kMaxExpandedObjects) {
            auto parsed = PropertyList::parse(bytes);
            ASSERT_TRUE(parsed) << c.name;
            EXPECT_EQ(nodesIn(*parsed), expanded(c.outer, c.inner)) << c.name;
        }
    }
    EXPECT_EQ(expanded(9, 7), 73u);
    // Confirms the first two rows fall on either side of the limit, so the table tests the
    // boundary itself.
    EXPECT_TRUE(expanded(9, 7) <= limit(9, 7) && expanded(10, 7) > limit(10, 7)) << "the table straddles the proportion";
    EXPECT_EQ(expanded(1, PropertyListScanner::kMaxExpandedObjects - 2), PropertyListScanner::kMaxExpandedObjects);
}

TEST(PropertyList, fileRoundTripIsPrivateAndReplacesWhole)
{
    QTemporaryDir folder;
    std::string path = FileSystem::join(folder.path().toStdString(), "settings.plist");
    ASSERT_TRUE(PropertyList::writeFile(path, sampleDictionary(), Format::Binary));
    // The second write replaces the first file whole, including its format.
    ASSERT_TRUE(PropertyList::writeFile(path, Value::Array { "second" }));
    EXPECT_EQ(PropertyList::readFile(path), Value(Value::Array { "second" }));
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The stored file is readable and writable by its owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // A value that cannot be stored leaves the file as it was.
    EXPECT_FALSE(PropertyList::writeFile(path, Value::Array { Value() }));
    EXPECT_EQ(PropertyList::readFile(path), Value(Value::Array { "second" }));
    // A file that does not exist reads as no value.
    EXPECT_FALSE(PropertyList::readFile(FileSystem::join(folder.path().toStdString(), "missing.plist")));
}

} // namespace
