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
    // The number of nodes a binary plist may expand to once shared objects are copied. A
    // million nodes is a large library listing; libplist needs roughly 100 bytes a node.
    static constexpr uint64_t kMaxExpandedObjects = 1 << 20;

    static bool isBinary(const uint8_t* bytes, size_t size);
    // True when the bytes stay within the limits above (and, for binary plists, their object
    // table is consistent). A false answer has already been logged.
    static bool withinLimits(const uint8_t* bytes, size_t size);

private:
    static bool binaryWithinLimits(const uint8_t* bytes, size_t size);
    static bool xmlWithinLimits(const uint8_t* bytes, size_t size);
};
