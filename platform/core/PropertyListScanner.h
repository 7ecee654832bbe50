#pragma once

// A look at a property list's structure before libplist parses it. libplist 2.2 parses,
// frees and writes trees recursively, and expands a binary plist's shared objects into
// copies, so a small hostile file can overflow the stack (deep nesting) or make it build
// billions of nodes (objects referring twice to the next one); and its Debian build aborts on
// reading a string that holds a NUL character. The scanner walks the bytes
// without recursion and turns such files away; what it lets through libplist can handle.
// It is deliberately conservative: a broken file it cannot follow is turned away too.

#include <cstddef>
#include <cstdint>

class PropertyListScanner {
public:
    // Deep enough for any property list people or programs write (ours nest a few levels),
    // shallow enough that libplist's recursion stays far from the stack's end, even under
    // AddressSanitizer's larger frames and on a secondary thread.
    static constexpr size_t kMaxNestingDepth = 512;
    // A binary plist names each object once and may refer to it many times; libplist copies
    // a shared object at every reference, so a few hundred bytes of arrays that each name the
    // next one twice would build millions of nodes. A parse may build at most
    // kExpansionPerOwnNode nodes for every node the file spells out (each object and each
    // reference: sharing only strings, numbers and booleans never needs more), and never more
    // than kMaxExpandedObjects, which libplist parses in a fraction of a second.
    static constexpr uint64_t kExpansionPerOwnNode = 4;
    static constexpr uint64_t kMaxExpandedObjects = 1 << 17;
    // The nodes a binary plist with this many objects and references may expand to.
    static uint64_t expansionLimit(uint64_t objectCount, uint64_t referenceCount);

    static bool isBinary(const uint8_t* bytes, size_t size);
    // True when the bytes stay within the limits above (and, for binary plists, their object
    // table is consistent). A false answer has already been logged.
    static bool withinLimits(const uint8_t* bytes, size_t size);

private:
    static bool binaryWithinLimits(const uint8_t* bytes, size_t size);
    static bool xmlWithinLimits(const uint8_t* bytes, size_t size);
};
