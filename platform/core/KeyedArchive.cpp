/*
 * Writes and reads NSKeyedArchiver-style property lists of Values. KeyedArchiver keeps one value
 * per top-level key, and finish flattens each through ArchiveWriter into a $objects table in which
 * index 0 is the "$null" placeholder and collections name their members by UID.
 * KeyedUnarchiver::decode parses the whole list, checks $archiver and $version, and resolves every
 * $top reference through ArchiveReader, which bounds nesting depth, total values and cycles.
 * decodeNumbers is a narrower path that reads a binary list through BinaryPlistTable directly and
 * accepts only numbers, booleans and nil at the top level.
 */
#include "platform/core/KeyedArchive.h"

#include "platform/core/BinaryPlistTable.h"
#include "platform/core/Log.h"
#include "platform/core/PlistTree.h"
#include "platform/core/PropertyListScanner.h"

#include <map>
#include <string_view>

namespace {

// Both readers require exactly this archiver name and this version; an archive with any other is
// refused.
constexpr const char* kArchiverName = "NSKeyedArchiver";
constexpr int64_t kArchiveVersion = 100000;

// Nesting of archived collections the reader follows. Archives of this system nest a few
// levels (settings hold arrays of dictionaries of arrays); the limit keeps the reader's
// recursion, a few frames per level, far from the stack's end whatever the input.
constexpr size_t kMaxNestingDepth = 128;
// Values the reader may produce in all. Objects can be shared, so a small archive could
// otherwise expand into an exponential number of copies. A quarter of a million values is
// far beyond any archive of this system (settings hold dozens).
constexpr uint64_t kMaxDecodedValues = 1 << 18;

// Class chains written into class descriptions, most specific first; the first name is also the
// key under which ArchiveWriter shares the description.
const std::vector<std::string> kArrayClasses { "NSMutableArray", "NSArray", "NSObject" };
const std::vector<std::string> kDictionaryClasses { "NSMutableDictionary", "NSDictionary", "NSObject" };
const std::vector<std::string> kDateClasses { "NSDate", "NSObject" };

// Flattens values into the archive's object table.
class ArchiveWriter {
public:
    // Index 0 of the object table is the "$null" string, so UID 0 means nil in both the writer and
    // the reader.
    ArchiveWriter() { m_objects.emplace_back("$null"); }

    // Answers the UID of the value's object. Scalars are appended afresh every time, so two equal
    // strings take two table entries.
    Value::Uid encode(const Value& value)
    {
        switch (value.type()) {
        case Value::Type::Null:
            // Nil takes no entry of its own; it points at the "$null" placeholder.
            return { 0 };
        case Value::Type::Bool:
        case Value::Type::Integer:
        case Value::Type::Real:
        case Value::Type::String:
        case Value::Type::Data:
            return append(value);
        // A date becomes an object holding its seconds since the reference date under NS.time,
        // plus a UID to the shared NSDate class description.
        case Value::Type::Date: {
            Value object;
            object.set("NS.time", value.asDate()->secondsSinceReferenceDate);
            object.set("$class", classFor(kDateClasses));
            return append(std::move(object));
        }
        case Value::Type::Array: {
            // The collection takes its index before its members, as the platform's archiver does.
            Value::Uid uid = append({});
            Value::Array members;
            for (const Value& item : *value.asArray())
                members.emplace_back(encode(item));
            Value object;
            object.set("NS.objects", std::move(members));
            object.set("$class", classFor(kArrayClasses));
            // The slot is filled by index rather than through a reference taken earlier, because
            // the nested encode calls grow m_objects and may reallocate it.
            m_objects[uid.value] = std::move(object);
            return uid;
        }
        case Value::Type::Dictionary: {
            Value::Uid uid = append({});
            Value::Array keys;
            Value::Array members;
            // Each key is encoded as an object of its own, and keys pair with values by position
            // in NS.keys and NS.objects.
            for (const auto& [key, item] : *value.asDictionary()) {
                keys.emplace_back(encode(key));
                members.emplace_back(encode(item));
            }
            Value object;
            object.set("NS.keys", std::move(keys));
            object.set("NS.objects", std::move(members));
            object.set("$class", classFor(kDictionaryClasses));
            m_objects[uid.value] = std::move(object);
            return uid;
        }
        case Value::Type::Uid:
            break;
        }
        // A Uid value leaves the switch and is written as nil with one log line; the rest of the
        // archive is still written.
        logLine("Keyed archive: a bare object reference cannot be archived; stored as nil");
        return { 0 };
    }

    const Value::Array& objects() const { return m_objects; }

private:
    Value::Uid append(Value object)
    {
        m_objects.push_back(std::move(object));
        return { m_objects.size() - 1 };
    }

    // One class dictionary per class name, shared by every object of the class.
    Value::Uid classFor(const std::vector<std::string>& chain)
    {
        auto found = m_classes.find(chain.front());
        if (found != m_classes.end())
            return found->second;
        Value description;
        description.set("$classname", chain.front());
        description.set("$classes", Value::Array(chain.begin(), chain.end()));
        // A description is appended the first time a class is needed, so it lands after the first
        // object that uses it.
        Value::Uid uid = append(std::move(description));
        m_classes.emplace(chain.front(), uid);
        return uid;
    }

    // The object table in UID order; finish writes it out as $objects.
    Value::Array m_objects;
    // Class name to the UID of its shared description.
    std::map<std::string, Value::Uid> m_classes;
};

// Resolves references against the object table. Every way out of a hostile archive (a
// reference past the table, an object containing itself, nesting or expansion beyond the
// limits, a member of the wrong type) ends in nullopt and one log line.
class ArchiveReader {
public:
    // m_onPath holds one flag per table entry, set while that entry's own decode is still running.
    explicit ArchiveReader(const Value::Array& objects)
        : m_objects(objects)
        , m_onPath(objects.size(), false)
    {
    }

    // A value stored inline or behind a UID.
    std::optional<Value> decodeReference(const Value& reference, size_t depth)
    {
        // Depth starts at 1 for top-level values and grows by one for each member, dictionary key
        // or wrapped value.
        if (depth > kMaxNestingDepth)
            return fail("nested too deeply");
        // Counted for every reference, nil and inline values included, so an object shared from
        // many places counts once per place.
        if (++m_decoded > kMaxDecodedValues)
            return fail("too many objects");
        // A value that is no reference is decoded as an object in its own right.
        auto index = referencedIndex(reference);
        if (!index)
            return decodeObject(reference, depth);
        if (*index == 0)
            return Value();
        if (*index >= m_objects.size())
            return fail("a reference points past the object table");
        // The flag catches an object reached again while it is still being decoded; it is cleared
        // afterwards, so an object shared by siblings decodes again each time instead of failing.
        if (m_onPath[*index])
            return fail("an object contains itself");
        m_onPath[*index] = true;
        auto decoded = decodeObject(m_objects[*index], depth);
        m_onPath[*index] = false;
        return decoded;
    }

private:
    // A UID, or its XML form {"CF$UID": n} (what converters such as plistutil write).
    static std::optional<uint64_t> referencedIndex(const Value& reference)
    {
        if (auto uid = reference.asUid())
            return uid->value;
        // The XML form must be a dictionary with the single key CF$UID holding a non-negative
        // integer; anything else is taken as an inline value.
        auto dictionary = reference.asDictionary();
        if (!dictionary || dictionary->size() != 1)
            return std::nullopt;
        auto index = reference.find("CF$UID");
        auto value = index && index->isInteger() ? index->asInteger() : std::nullopt;
        if (!value || *value < 0)
            return std::nullopt;
        return uint64_t(*value);
    }

    std::optional<Value> decodeObject(const Value& object, size_t depth)
    {
        // Scalars come back as they stand; a bare array is taken as a list of member references,
        // and a dictionary must name its class.
        switch (object.type()) {
        case Value::Type::Bool:
        case Value::Type::Integer:
        case Value::Type::Real:
        case Value::Type::String:
        case Value::Type::Data:
        case Value::Type::Date:
            return object;
        case Value::Type::Array:
            return decodeMembers(*object.asArray(), depth);
        case Value::Type::Dictionary:
            return decodeClassedObject(object, depth);
        // A nil or a UID standing in the table itself is no object.
        case Value::Type::Null:
        case Value::Type::Uid:
            break;
        }
        return fail("an object has the wrong type");
    }

    std::optional<Value> decodeMembers(const Value::Array& references, size_t depth)
    {
        Value::Array members;
        members.reserve(references.size());
        for (const Value& reference : references) {
            auto member = decodeReference(reference, depth + 1);
            if (!member)
                return std::nullopt;
            members.push_back(std::move(*member));
        }
        return Value(std::move(members));
    }

    std::optional<Value> decodeClassedObject(const Value& object, size_t depth)
    {
        auto className = classNameOf(object);
        // classNameOf has already logged why.
        if (!className)
            return std::nullopt;
        // Mutable and immutable names decode alike; the class name alone picks the shape of the
        // result.
        if (*className == "NSArray" || *className == "NSMutableArray") {
            auto references = arrayMember(object, "NS.objects");
            if (!references)
                return fail("an array has no members");
            return decodeMembers(*references, depth);
        }
        if (*className == "NSDictionary" || *className == "NSMutableDictionary")
            return decodeDictionary(object, depth);
        if (*className == "NSString" || *className == "NSMutableString")
            return decodeWrapped(object, "NS.string", Value::Type::String, depth);
        if (*className == "NSData" || *className == "NSMutableData")
            return decodeWrapped(object, "NS.data", Value::Type::Data, depth);
        // NS.time must read as a real number, and the date keeps those seconds as they are.
        if (*className == "NSDate") {
            auto time = object.find("NS.time");
            auto seconds = time ? time->asReal() : std::nullopt;
            if (!seconds)
                return fail("a date has no time");
            return Value(Value::Date { *seconds });
        }
        // Every other class is refused, with its name in the log.
        logFormat("Keyed archive: unsupported class %@", *className);
        return std::nullopt;
    }

    std::optional<Value> decodeDictionary(const Value& object, size_t depth)
    {
        auto keys = arrayMember(object, "NS.keys");
        auto references = arrayMember(object, "NS.objects");
        // Both arrays must exist and be of equal length, since keys and values pair by position.
        if (!keys || !references || keys->size() != references->size())
            return fail("a dictionary's keys and values do not match");
        Value::Dictionary dictionary;
        for (size_t i = 0; i < keys->size(); ++i) {
            // A key may itself be a reference, so it is decoded fully and then required to be a
            // string.
            auto key = decodeReference((*keys)[i], depth + 1);
            if (!key)
                return std::nullopt;
            if (!key->isString())
                return fail("a dictionary key is no string");
            auto member = decodeReference((*references)[i], depth + 1);
            if (!member)
                return std::nullopt;
            // A key repeated in the archive keeps the value decoded last.
            dictionary.insert_or_assign(*key->asString(), std::move(*member));
        }
        return Value(std::move(dictionary));
    }

    // A string or data object kept under one key, itself inline or behind a UID.
    std::optional<Value> decodeWrapped(const Value& object, const std::string& key, Value::Type type, size_t depth)
    {
        auto inner = object.find(key);
        auto decoded = inner ? decodeReference(*inner, depth + 1) : std::nullopt;
        // A missing key and a failed decode both end here, and the result must be exactly the
        // expected type: an NSString wrapping data is refused.
        if (!decoded || decoded->type() != type)
            return fail("a wrapped value has the wrong type");
        return decoded;
    }

    std::optional<std::string> classNameOf(const Value& object)
    {
        auto reference = object.find("$class");
        if (!reference)
            return fail("an object has no class");
        const Value* description = reference;
        // The class may be inline or a reference; a reference to 0, the nil slot, is refused like
        // one past the table.
        if (auto index = referencedIndex(*reference)) {
            if (*index == 0 || *index >= m_objects.size())
                return fail("a class reference points past the object table");
            description = &m_objects[*index];
        }
        auto name = description->find("$classname");
        if (!name || !name->isString())
            return fail("a class has no name");
        return *name->asString();
    }

    // Null when the key is missing or does not hold an array.
    static const Value::Array* arrayMember(const Value& object, const std::string& key)
    {
        auto member = object.find(key);
        return member ? member->asArray() : nullptr;
    }

    // Returning nullopt_t lets each caller return it whatever optional type it answers.
    static std::nullopt_t fail(const char* reason)
    {
        logFormat("Keyed archive: %@", reason);
        return std::nullopt;
    }

    // A reference into the caller's parsed list; the reader must not outlive the Value that holds
    // $objects.
    const Value::Array& m_objects;
    std::vector<bool> m_onPath;
    // Values produced so far across the whole decode, compared with kMaxDecodedValues.
    uint64_t m_decoded { 0 };
};

} // namespace

// A key already present gets its value replaced in place; a new key is appended at the end.
void KeyedArchiver::encode(const std::string& key, const Value& value)
{
    for (auto& entry : m_top) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_top.emplace_back(key, value);
}

// Each call builds a fresh writer, so finish can be called again and every call yields a complete
// archive.
Value::Data KeyedArchiver::finish() const
{
    ArchiveWriter writer;
    PlistTree top = PlistTree::dictionary();
    for (const auto& [key, value] : m_top)
        top.setItem(key, PlistTree::fromValue(writer.encode(value)));
    PlistTree root = PlistTree::dictionary();
    root.setItem("$version", PlistTree::fromValue(kArchiveVersion));
    root.setItem("$archiver", PlistTree::fromValue(kArchiverName));
    root.setItem("$top", std::move(top));
    // The object table is written only after every value has been encoded into it.
    root.setItem("$objects", PlistTree::fromValue(writer.objects()));
    return root.serialize(PropertyList::Format::Binary);
}

std::optional<Value::Dictionary> KeyedUnarchiver::decode(std::span<const uint8_t> bytes)
{
    auto root = PlistTree::parse(bytes.data(), bytes.size()).toValue();
    // A parse that yields no Value ends with one log line.
    if (!root) {
        logLine("Keyed archive: not a property list");
        return std::nullopt;
    }
    auto archiver = root->find("$archiver");
    auto version = root->find("$version");
    auto top = root->find("$top");
    auto objects = root->find("$objects");
    if (!archiver || !archiver->isString() || *archiver->asString() != kArchiverName) {
        logLine("Keyed archive: not made by a keyed archiver");
        return std::nullopt;
    }
    if (!version || !version->isInteger() || *version->asInteger() != kArchiveVersion) {
        logLine("Keyed archive: unknown version");
        return std::nullopt;
    }
    if (!top || !top->isDictionary() || !objects || !objects->isArray()) {
        logLine("Keyed archive: no top-level objects");
        return std::nullopt;
    }
    ArchiveReader reader(*objects->asArray());
    Value::Dictionary decoded;
    // One failing top-level value fails the whole decode; nothing partial is returned.
    for (const auto& [key, reference] : *top->asDictionary()) {
        auto value = reader.decodeReference(reference, 1);
        if (!value)
            return std::nullopt;
        decoded.emplace(key, std::move(*value));
    }
    return decoded;
}

namespace {

// A dictionary of a binary property list as (key, value) object pairs, for dictionaries with
// distinct ASCII keys only: what libplist would make of repeated or other keys is left to it.
std::optional<std::vector<std::pair<std::string_view, uint64_t>>> asciiDictionary(const BinaryPlistTable& table,
    uint64_t object, std::vector<uint64_t>& references)
{
    // The reference list holds all keys first and then all values: with n entries there are 2n
    // references, key i at index i and its value at n + i.
    if (table.kind(object) != 0xD || !table.references(object, references))
        return std::nullopt;
    const size_t count = references.size() / 2;
    std::vector<std::pair<std::string_view, uint64_t>> entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        auto key = table.asciiString(references[i]);
        if (!key)
            return std::nullopt;
        // A linear scan over the keys read so far; a repeated key refuses the whole dictionary.
        for (const auto& entry : entries) {
            if (entry.first == *key)
                return std::nullopt;
        }
        entries.emplace_back(*key, references[count + i]);
    }
    return entries;
}

// Linear lookup by key in the short entry list.
std::optional<uint64_t> member(const std::vector<std::pair<std::string_view, uint64_t>>& entries, std::string_view key)
{
    for (const auto& entry : entries) {
        if (entry.first == key)
            return entry.second;
    }
    return std::nullopt;
}

// Tried as integer, then real, then boolean; the first reading that succeeds wins, and an object
// none of them reads answers nullopt.
std::optional<Value> numberOrBoolean(const BinaryPlistTable& table, uint64_t object)
{
    if (auto integer = table.integer(object))
        return Value(*integer);
    if (auto real = table.real(object))
        return Value(*real);
    if (auto boolean = table.boolean(object))
        return Value(*boolean);
    return std::nullopt;
}

}

// Reads only the binary form and builds no Value tree of the whole list. Top-level values must be
// numbers, booleans or nil, inline or one UID deep; anything else, a list in another format
// included, answers nullopt with no log line of its own.
std::optional<Value::Dictionary> KeyedUnarchiver::decodeNumbers(std::span<const uint8_t> bytes)
{
    if (!PropertyListScanner::isBinary(bytes.data(), bytes.size()))
        return std::nullopt;
    BinaryPlistTable table(bytes.data(), bytes.size());
    if (!table.readTrailer())
        return std::nullopt;
    // One scratch buffer serves both dictionary reads; the entries keep their own copies of the
    // references they need.
    std::vector<uint64_t> references;
    auto root = asciiDictionary(table, table.root(), references);
    if (!root)
        return std::nullopt;
    auto archiver = member(*root, "$archiver");
    auto version = member(*root, "$version");
    auto top = member(*root, "$top");
    auto objects = member(*root, "$objects");
    // An unreadable name or version gives nullopt, which never equals the expected value, so such
    // an archive is refused too.
    if (!archiver || !version || !top || !objects || table.asciiString(*archiver) != std::string_view(kArchiverName)
        || table.integer(*version) != kArchiveVersion)
        return std::nullopt;
    std::vector<uint64_t> objectTable;
    // The $objects member must be an array, whose references map each UID to the object it names.
    if (table.kind(*objects) != 0xA || !table.references(*objects, objectTable))
        return std::nullopt;
    auto entries = asciiDictionary(table, *top, references);
    if (!entries)
        return std::nullopt;
    Value::Dictionary decoded;
    for (const auto& [key, object] : *entries) {
        std::optional<Value> value;
        // UID 0 is nil; a UID past the table leaves value empty, which refuses the whole decode.
        if (auto index = table.uid(object)) {
            if (*index == 0)
                value = Value();
            else if (*index < objectTable.size())
                value = numberOrBoolean(table, objectTable[*index]);
        } else {
            // An inline value is read where it stands.
            value = numberOrBoolean(table, object);
        }
        if (!value)
            return std::nullopt;
        // The key is copied out of its view before the entry is stored.
        decoded.emplace(std::string(key), std::move(*value));
    }
    return decoded;
}
