#pragma once

// The object table of a binary property list ("bplist00"), read in place with every offset,
// count and reference checked against the file's bounds, so that whatever the bytes say no
// read leaves them. PropertyListScanner walks it to judge a file before libplist parses it;
// readers that need a few values take them from it directly, without building a node tree.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class BinaryPlistTable {
public:
    BinaryPlistTable(const uint8_t* bytes, size_t size)
        : m_bytes(bytes)
        , m_size(size)
    {
    }

    // Reads and checks the trailer; nothing else may be asked before it answered true.
    bool readTrailer();

    uint64_t objectCount() const { return m_objectCount; }
    uint64_t root() const { return m_root; }

    // The objects a container refers to (keys and then values for a dictionary); false when
    // the object or its references lie outside the file, or for a string holding a NUL
    // character (libplist 2.2 aborts on reading one). Other objects have none.
    bool references(uint64_t object, std::vector<uint64_t>& out) const;

    // The object's type from its marker's high four bits (0x1 integer, 0x5 ASCII string, 0x8
    // UID, 0xA array, 0xD dictionary, ...), nullopt when its offset lies outside the file.
    std::optional<uint8_t> kind(uint64_t object) const;
    // Typed reads: nullopt for an object of another type or one that leaves the file.
    // Integers of 1, 2, 4 and 8 bytes (the 8-byte form is signed); reals of 4 and 8 bytes.
    std::optional<int64_t> integer(uint64_t object) const;
    std::optional<double> real(uint64_t object) const;
    std::optional<bool> boolean(uint64_t object) const;
    // A UID of 1, 2, 4 or 8 bytes (a keyed archive's reference into its object table).
    std::optional<uint64_t> uid(uint64_t object) const;
    // An ASCII string of characters 1 to 127, pointing into the file's bytes.
    std::optional<std::string_view> asciiString(uint64_t object) const;

private:
    std::optional<uint64_t> offsetOf(uint64_t object) const;
    // The element count of a string or collection: the marker's low four bits, or when they
    // are all set, an integer object that follows. `position` moves past it.
    std::optional<uint64_t> lengthAt(uint8_t marker, uint64_t& position) const;
    // `width` bytes at `position` when they lie within the objects.
    std::optional<uint64_t> bigEndianAt(uint64_t position, size_t width) const;

    const uint8_t* m_bytes;
    size_t m_size;
    const uint8_t* m_table { nullptr };
    uint64_t m_objectsEnd { 0 };
    size_t m_offsetSize { 0 };
    size_t m_refSize { 0 };
    uint64_t m_objectCount { 0 };
    uint64_t m_root { 0 };
};
