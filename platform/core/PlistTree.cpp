/*
 * Converts between Value trees and libplist node trees, and parses and writes property lists in
 * binary or XML form. A PlistTree owns one root node and frees it on destruction; a move hands the
 * node over and leaves the source empty, and an empty tree gives no Value from toValue and no
 * bytes from serialize. parse checks the size and PropertyListScanner's limits before libplist
 * sees the bytes, and toValue refuses strings or keys that are not strict UTF-8, unsupported node
 * types and nesting past the scanner's depth limit. fromValue refuses any tree that holds a null
 * Value.
 */
#include "platform/core/PlistTree.h"

#include "platform/core/Log.h"
#include "platform/core/PropertyListScanner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

namespace {

// Dictionary keys handed out by libplist are malloc'd and are released with free.
struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};
using MallocedString = std::unique_ptr<char, FreeDeleter>;

// libplist keeps dates as seconds and microseconds since 2001 in 32-bit fields.
plist_t newDate(double secondsSinceReferenceDate)
{
    // A non-finite date becomes 0, the 2001 reference instant, and the seconds are clamped to what
    // an int32_t holds.
    double clamped = std::isfinite(secondsSinceReferenceDate) ? secondsSinceReferenceDate : 0;
    clamped = std::clamp(clamped, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max()));
    double seconds = std::floor(clamped);
    auto micro = int32_t(std::lround((clamped - seconds) * 1e6));
    // Rounding can carry: 1.9999999 floors to 1 and its fraction rounds to 1000000 microseconds,
    // so it is written as 2 seconds and 0 microseconds.
    if (micro >= 1000000) {
        seconds += 1;
        micro -= 1000000;
    }
    return plist_new_date(int32_t(seconds), micro);
}

plist_t nodeFromValue(const Value& value, bool& failed)
{
    switch (value.type()) {
    case Value::Type::Null:
        // `failed` is shared by the whole walk: a null anywhere stops every enclosing array and
        // dictionary loop, and the partly built tree is freed by fromValue.
        failed = true;
        return nullptr;
    case Value::Type::Bool:
        return plist_new_bool(*value.asBool());
    case Value::Type::Integer:
        // Stored as the 64-bit pattern; libplist writes it signed, as property lists do.
        return plist_new_uint(uint64_t(*value.asInteger()));
    case Value::Type::Real:
        return plist_new_real(*value.asReal());
    case Value::Type::String:
        return plist_new_string(value.asString()->c_str());
    case Value::Type::Data: {
        auto data = value.asData();
        return plist_new_data(reinterpret_cast<const char*>(data->data()), data->size());
    }
    case Value::Type::Date:
        return newDate(value.asDate()->secondsSinceReferenceDate);
    case Value::Type::Uid:
        return plist_new_uid(value.asUid()->value);
    case Value::Type::Array: {
        plist_t array = plist_new_array();
        for (const Value& item : *value.asArray()) {
            plist_t child = nodeFromValue(item, failed);
            // A null child is not appended; on failure the array is still answered so that its
            // nodes are freed with the tree.
            if (child)
                plist_array_append_item(array, child);
            if (failed)
                break;
        }
        return array;
    }
    case Value::Type::Dictionary: {
        plist_t dictionary = plist_new_dict();
        for (const auto& [key, item] : *value.asDictionary()) {
            plist_t child = nodeFromValue(item, failed);
            if (child)
                plist_dict_set_item(dictionary, key.c_str(), child);
            if (failed)
                break;
        }
        return dictionary;
    }
    }
    failed = true;
    return nullptr;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF. A binary plist can
// carry any bytes in an "ASCII" string, and what libplist then writes is unreadable.
bool isValidUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        auto c = uint8_t(text[i]);
        // Classifies the lead byte: 0xxxxxxx takes no continuation bytes, 110xxxxx one, 1110xxxx
        // two, 11110xxx three; a stray continuation byte or 0xF8 and above gives 4 and is refused.
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
        // Refuses a sequence cut short: a lone 0xC3 at the end has extra 1 with 1 byte left, so 1
        // >= 1 fails.
        if (extra == 4 || extra >= text.size() - i)
            return false;
        // Keeps the lead byte's payload bits: for C3 A9, 0xC3 & 0x1F is 0x03, then (0x03 << 6) |
        // 0x29 gives U+00E9.
        uint32_t codePoint = extra == 0 ? c : c & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) {
            auto continuation = uint8_t(text[i + k]);
            if ((continuation & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (continuation & 0x3F);
        }
        static constexpr uint32_t kSmallest[] = { 0, 0x80, 0x800, 0x10000 };
        // kSmallest refuses overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte form
        // needs.
        if (codePoint < kSmallest[extra] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::optional<Value> invalidText()
{
    logLine("Property list: a string is not valid UTF-8");
    return std::nullopt;
}

// Recursion is bounded: parsed trees passed PropertyListScanner's depth limit, and the depth
// is checked again here for trees of any other origin.
std::optional<Value> valueFromNode(plist_t node, size_t depth)
{
    // The root is checked at depth 0, and each array item or dictionary value one deeper.
    if (depth > PropertyListScanner::kMaxNestingDepth) {
        logLine("Property list: nested too deeply");
        return std::nullopt;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        uint64_t i = 0;
        plist_get_uint_val(node, &i);
        // Read back as the same 64-bit pattern, so an Integer of -1 stored by nodeFromValue comes
        // back as -1.
        return Value(int64_t(i));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        // The length is used, so zero bytes inside the string are kept; a null pointer gives an
        // empty string.
        std::string string = text ? std::string(text, length) : std::string();
        if (!isValidUtf8(string))
            return invalidText();
        return Value(std::move(string));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        auto begin = reinterpret_cast<const uint8_t*>(plist_get_data_ptr(node, &length));
        return Value(begin ? Value::Data(begin, begin + length) : Value::Data());
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t micro = 0;
        plist_get_date_val(node, &seconds, &micro);
        // libplist answers the fraction without its sign; it belongs to the seconds' side of
        // zero (only dates within the second before 2001 read a second off).
        double fraction = double(micro) / 1e6;
        return Value(Value::Date { seconds < 0 ? double(seconds) - fraction : double(seconds) + fraction });
    }
    case PLIST_UID: {
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        return Value(Value::Uid { uid });
    }
    case PLIST_ARRAY: {
        Value::Array array;
        array.reserve(plist_array_get_size(node));
        // Walked with an iterator: a parsed array has no index, so asking for item i walks i
        // children each time, and a list of a hundred thousand items took minutes.
        plist_array_iter iterator = nullptr;
        plist_array_new_iter(node, &iterator);
        for (;;) {
            plist_t child = nullptr;
            plist_array_next_item(node, iterator, &child);
            if (!child)
                break;
            auto item = valueFromNode(child, depth + 1);
            if (!item) {
                // The iterator is freed with free on both the failing and the finishing path.
                std::free(iterator);
                return std::nullopt;
            }
            array.push_back(std::move(*item));
        }
        std::free(iterator);
        return Value(std::move(array));
    }
    case PLIST_DICT: {
        Value::Dictionary dictionary;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        std::optional<Value> result;
        while (true) {
            char* rawKey = nullptr;
            plist_t child = nullptr;
            plist_dict_next_item(node, iterator, &rawKey, &child);
            // The key is owned before the end test, so one handed out with a null child is freed
            // as well.
            MallocedString key(rawKey);
            if (!child)
                break;
            auto item = valueFromNode(child, depth + 1);
            if (!item || !key || !isValidUtf8(key.get())) {
                std::free(iterator);
                // A failed child answers nothing (it has logged its own reason); a missing key
                // answers nothing; only a key that is not valid UTF-8 is logged here.
                return item && key ? invalidText() : std::nullopt;
            }
            // For a repeated key, the later value wins.
            dictionary.insert_or_assign(key.get(), std::move(*item));
        }
        std::free(iterator);
        return Value(std::move(dictionary));
    }
    default:
        logLine("Property list: unsupported node type");
        return std::nullopt;
    }
}

} // namespace

PlistTree::~PlistTree()
{
    if (m_node)
        plist_free(m_node);
}

PlistTree::PlistTree(PlistTree&& other) noexcept
    : m_node(std::exchange(other.m_node, nullptr))
{
}

PlistTree& PlistTree::operator=(PlistTree&& other) noexcept
{
    // Without this test a self-move would free the node and then keep the freed pointer.
    if (this != &other) {
        if (m_node)
            plist_free(m_node);
        m_node = std::exchange(other.m_node, nullptr);
    }
    return *this;
}

PlistTree PlistTree::dictionary()
{
    return PlistTree(plist_new_dict());
}

PlistTree PlistTree::fromValue(const Value& value)
{
    bool failed = false;
    PlistTree tree(nodeFromValue(value, failed));
    // The partly built nodes are freed when `tree` goes out of scope.
    if (failed) {
        logLine("Property list: a null value cannot be stored");
        return {};
    }
    return tree;
}

PlistTree PlistTree::parse(const uint8_t* bytes, size_t size)
{
    // libplist takes 32-bit lengths, so anything longer is refused before the cast below.
    if (size == 0 || size > std::numeric_limits<uint32_t>::max()) {
        logLine("Property list: empty or too large");
        return {};
    }
    if (!PropertyListScanner::withinLimits(bytes, size))
        return {};
    plist_t node = nullptr;
    auto text = reinterpret_cast<const char*>(bytes);
    // Bytes that are not recognised as binary are handed to the XML parser.
    if (PropertyListScanner::isBinary(bytes, size))
        plist_from_bin(text, uint32_t(size), &node);
    else
        plist_from_xml(text, uint32_t(size), &node);
    if (!node)
        logLine("Property list: cannot be parsed");
    // A node that could not be parsed gives an empty tree, for which toValue answers nothing.
    return PlistTree(node);
}

void PlistTree::setItem(const std::string& key, PlistTree item)
{
    // Clearing item's pointer gives the dictionary sole ownership of the node, so item's
    // destructor frees nothing.
    plist_dict_set_item(m_node, key.c_str(), std::exchange(item.m_node, nullptr));
}

std::optional<Value> PlistTree::toValue() const
{
    if (!m_node)
        return std::nullopt;
    return valueFromNode(m_node, 0);
}

Value::Data PlistTree::serialize(PropertyList::Format format) const
{
    if (!m_node)
        return {};
    char* raw = nullptr;
    uint32_t length = 0;
    if (format == PropertyList::Format::Binary)
        plist_to_bin(m_node, &raw, &length);
    else
        plist_to_xml(m_node, &raw, &length);
    if (!raw)
        return {};
    auto begin = reinterpret_cast<const uint8_t*>(raw);
    // Copied out before the buffer is released with the free function that matches the format it
    // was written in.
    Value::Data bytes(begin, begin + length);
    if (format == PropertyList::Format::Binary)
        plist_to_bin_free(raw);
    else
        plist_to_xml_free(raw);
    return bytes;
}
