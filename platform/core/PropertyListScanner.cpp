/*
 * Decides without recursion whether property list bytes may be handed to libplist. Binary files
 * are checked by walking their object graph through BinaryPlistTable, and XML by one linear scan
 * of its markup. Both sides enforce kMaxNestingDepth. The binary side also bounds how many nodes
 * libplist would build by copying shared objects, and the XML side refuses NUL characters and NUL
 * character references. Every refusal logs its reason before answering false.
 */
#include "platform/core/PropertyListScanner.h"

#include "platform/core/BinaryPlistTable.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kBinaryMagic = "bplist00";

bool startsWith(const uint8_t* bytes, size_t size, size_t at, std::string_view prefix)
{
    // Checking at <= size first keeps size - at from wrapping around.
    return at <= size && size - at >= prefix.size() && std::memcmp(bytes + at, prefix.data(), prefix.size()) == 0;
}

// Position just past `terminator` at or after `at`, or npos.
size_t skipPast(const uint8_t* bytes, size_t size, size_t at, std::string_view terminator)
{
    std::string_view text(reinterpret_cast<const char*>(bytes), size);
    size_t found = text.find(terminator, at);
    // A miss stays npos; a hit answers the index just after the terminator.
    return found == std::string_view::npos ? found : found + terminator.size();
}

bool isNameCharacter(uint8_t c)
{
    return std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':';
}

// True when a tag named `name` starts at `at` (the name is followed by no further name character).
bool tagNameAt(const uint8_t* bytes, size_t size, size_t at, std::string_view name)
{
    if (!startsWith(bytes, size, at, name))
        return false;
    size_t end = at + name.size();
    // A name cut short by the end of the bytes still counts, and "<dictionary" is no dict tag
    // because a name character follows.
    return end == size || !isNameCharacter(bytes[end]);
}

// True for a character reference to NUL ("&#0;", "&#x000;"), which libplist 2.2 would turn
// into a string it then aborts on reading.
bool isNulReference(const uint8_t* bytes, size_t size, size_t at)
{
    // Here at is the '&'. Example: "&#x000;" skips '#' and 'x', counts three zeros and ends on
    // ';', so it is true. "&#10;" counts no leading zero, and "&#0010;" meets '1' instead of ';',
    // so both are false.
    size_t position = at + 1;
    if (position >= size || bytes[position++] != '#')
        return false;
    if (position < size && (bytes[position] == 'x' || bytes[position] == 'X'))
        ++position;
    size_t digits = 0;
    while (position < size && bytes[position] == '0') {
        ++position;
        ++digits;
    }
    return digits > 0 && position < size && bytes[position] == ';';
}

} // namespace

bool PropertyListScanner::isBinary(const uint8_t* bytes, size_t size)
{
    // Anything not starting with the binary magic is scanned as XML.
    return startsWith(bytes, size, 0, kBinaryMagic);
}

bool PropertyListScanner::withinLimits(const uint8_t* bytes, size_t size)
{
    return isBinary(bytes, size) ? binaryWithinLimits(bytes, size) : xmlWithinLimits(bytes, size);
}

uint64_t PropertyListScanner::expansionLimit(uint64_t objectCount, uint64_t referenceCount)
{
    // Example: 10 objects and 20 references allow 4 × 30 = 120 nodes; the cap of 131072 applies
    // only past 32768 spelled-out nodes.
    return std::min(kMaxExpandedObjects, kExpansionPerOwnNode * (objectCount + referenceCount));
}

bool PropertyListScanner::binaryWithinLimits(const uint8_t* bytes, size_t size)
{
    BinaryPlistTable table(bytes, size);
    if (!table.readTrailer()) {
        logLine("Property list: the binary object table is damaged");
        return false;
    }
    // What the file spells out: every object once, and every reference it makes.
    uint64_t referenceCount = 0;
    {
        // The first pass also proves every object's references readable, including those of
        // objects the walk from the root never reaches.
        std::vector<uint64_t> references;
        for (uint64_t object = 0; object < table.objectCount(); ++object) {
            if (!table.references(object, references)) {
                logLine("Property list: an object is damaged");
                return false;
            }
            referenceCount += references.size();
        }
    }
    const uint64_t maximumExpanded = expansionLimit(table.objectCount(), referenceCount);

    // Depth-first over the object graph with an explicit stack; each object's depth and
    // expanded size are kept once known, so shared objects are measured once.
    enum class State : uint8_t { Unvisited, OnPath, Measured };
    // Depth counts levels from an object down, so a leaf has depth 1. Expanded counts the object
    // plus the full copy of every child at each reference.
    struct Measure {
        State state { State::Unvisited };
        uint32_t depth { 0 };
        uint64_t expanded { 0 };
    };
    struct Frame {
        uint64_t object;
        std::vector<uint64_t> children;
        size_t next { 0 };
        uint32_t depth { 0 };
        uint64_t expanded { 1 };
    };
    // Indexed by object number, so a child's number must be below objectCount.
    std::vector<Measure> measures(table.objectCount());
    std::vector<Frame> path;

    auto enter = [&](uint64_t object) {
        Frame frame { object, {} };
        if (!table.references(object, frame.children))
            return false;
        // Marked before it is pushed, so a child found OnPath while the walk is below it means a
        // cycle.
        measures[object].state = State::OnPath;
        path.push_back(std::move(frame));
        return true;
    };
    if (!enter(table.root())) {
        logLine("Property list: an object is damaged");
        return false;
    }
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next < frame.children.size()) {
            // Each child reference is taken once, and next moves forward even when the walk then
            // descends into it.
            uint64_t child = frame.children[frame.next++];
            Measure& measure = measures[child];
            if (measure.state == State::OnPath) {
                logLine("Property list: an object contains itself");
                return false;
            }
            if (measure.state == State::Measured) {
                // A shared object measured elsewhere may sit deeper here than it did there.
                if (path.size() + measure.depth > kMaxNestingDepth) {
                    logLine("Property list: nested too deeply");
                    return false;
                }
                frame.depth = std::max(frame.depth, measure.depth);
                frame.expanded += measure.expanded;
            } else {
                // Refused before entering, so path never holds more than kMaxNestingDepth frames.
                if (path.size() >= kMaxNestingDepth) {
                    logLine("Property list: nested too deeply");
                    return false;
                }
                if (!enter(child)) {
                    logLine("Property list: an object is damaged");
                    return false;
                }
            }
            // path.back() is read rather than frame, because enter may have grown path and moved
            // the frame that reference pointed to.
            if (!path.empty() && path.back().expanded > maximumExpanded) {
                logLine("Property list: too many objects");
                return false;
            }
            continue;
        }
        // All children are done, so the object's measures are final. Example: array A refers twice
        // to B, and B twice to string C. Then C is 1, B is 1+1+1 = 3, and A is 1+3+3 = 7.
        Measure& measure = measures[frame.object];
        measure.state = State::Measured;
        measure.depth = frame.depth + 1;
        measure.expanded = frame.expanded;
        path.pop_back();
        if (!path.empty()) {
            Frame& parent = path.back();
            parent.depth = std::max(parent.depth, measure.depth);
            parent.expanded += measure.expanded;
            if (parent.expanded > maximumExpanded) {
                logLine("Property list: too many objects");
                return false;
            }
        }
    }
    return true;
}

bool PropertyListScanner::xmlWithinLimits(const uint8_t* bytes, size_t size)
{
    // Counts open <array> and <dict> elements. Comments, CDATA sections, processing
    // instructions and declarations are skipped whole so no closing tag hidden in them is
    // counted; an unterminated one is turned away, as libplist would.
    size_t depth = 0;
    size_t at = 0;
    while (at < size) {
        // Only positions the scan lands on are checked; bytes inside skipped markup are jumped
        // over.
        if (bytes[at] == 0 || (bytes[at] == '&' && isNulReference(bytes, size, at))) {
            logLine("Property list: a NUL character in the text");
            return false;
        }
        if (bytes[at] != '<') {
            ++at;
            continue;
        }
        std::string_view terminator;
        // The longer openers come first, since "<!" alone would also match comments and CDATA.
        if (startsWith(bytes, size, at, "<!--"))
            terminator = "-->";
        else if (startsWith(bytes, size, at, "<![CDATA["))
            terminator = "]]>";
        else if (startsWith(bytes, size, at, "<?"))
            terminator = "?>";
        else if (startsWith(bytes, size, at, "<!"))
            terminator = ">";
        if (!terminator.empty()) {
            // The search starts past the two-character opener, and at becomes the first byte after
            // the terminator.
            at = skipPast(bytes, size, at + 2, terminator);
            if (at == std::string_view::npos) {
                logLine("Property list: unterminated markup");
                return false;
            }
            continue;
        }
        // Closers never take depth below zero, so stray closing tags cannot wrap the unsigned
        // count.
        if (at + 1 < size && bytes[at + 1] == '/') {
            if ((tagNameAt(bytes, size, at + 2, "array") || tagNameAt(bytes, size, at + 2, "dict")) && depth > 0)
                --depth;
        } else if (tagNameAt(bytes, size, at + 1, "array") || tagNameAt(bytes, size, at + 1, "dict")) {
            size_t close = skipPast(bytes, size, at + 1, ">");
            // The byte before '>' decides: "<array/>" adds no level. A tag with no '>' at all
            // counts as an opening.
            bool selfClosing = close != std::string_view::npos && bytes[close - 2] == '/';
            if (!selfClosing && ++depth > kMaxNestingDepth) {
                logLine("Property list: nested too deeply");
                return false;
            }
        }
        // Only '<' is stepped past, so the tag's name is scanned again as plain text, which
        // changes nothing.
        ++at;
    }
    return true;
}
