/*
 * Reads a binary property list's trailer, offset table and individual objects straight from a
 * caller-owned byte buffer, without copying it. readTrailer must succeed first, because it sets
 * the table pointer, the object count and the end of the object area that every other method
 * checks against. offsetOf turns an object number into a checked byte position. The typed readers
 * and references decode the marker byte found there, reading only within the objects that end
 * where the trailer begins.
 */
#include "platform/core/BinaryPlistTable.h"

#include <bit>

namespace {

// The header before the first object, and the fixed trailer at the file's end.
constexpr size_t kMagicSize = 8;
constexpr size_t kTrailerSize = 32;

// Takes `width` bytes, most significant first: bytes 01 02 with width 2 give 0x0102 = 258. Callers
// keep width at 8 or less and the bytes inside the buffer.
uint64_t readBigEndian(const uint8_t* bytes, size_t width)
{
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

bool isPowerOfTwoWidth(size_t width)
{
    return width == 1 || width == 2 || width == 4 || width == 8;
}

}

bool BinaryPlistTable::readTrailer()
{
    // The smallest acceptable file holds just the header and the trailer, 40 bytes.
    if (m_size < kMagicSize + kTrailerSize)
        return false;
    const uint8_t* trailer = m_bytes + m_size - kTrailerSize;
    // Trailer layout: byte 6 is the width of each offset-table entry, byte 7 the width of each
    // object reference, then three 8-byte fields: object count, root object and offset-table
    // position.
    m_offsetSize = trailer[6];
    m_refSize = trailer[7];
    m_objectCount = readBigEndian(trailer + 8, 8);
    m_root = readBigEndian(trailer + 16, 8);
    uint64_t tableOffset = readBigEndian(trailer + 24, 8);
    m_objectsEnd = m_size - kTrailerSize;
    if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
        return false;
    // Every object takes at least one byte, so a count beyond the file size is a lie.
    if (m_objectCount == 0 || m_objectCount > m_size || m_root >= m_objectCount)
        return false;
    // The table must start after the header, and its count × offsetSize bytes must fit before the
    // trailer: 10 objects with 2-byte offsets need 20 bytes.
    if (tableOffset < kMagicSize || tableOffset > m_objectsEnd || m_objectCount * m_offsetSize > m_objectsEnd - tableOffset)
        return false;
    m_table = m_bytes + tableOffset;
    return true;
}

// Reads entry `object` of the offset table, which is in bounds once the trailer has checked the
// table size. An offset pointing into the header or the trailer is refused.
std::optional<uint64_t> BinaryPlistTable::offsetOf(uint64_t object) const
{
    if (object >= m_objectCount)
        return std::nullopt;
    uint64_t offset = readBigEndian(m_table + object * m_offsetSize, m_offsetSize);
    if (offset < kMagicSize || offset >= m_objectsEnd)
        return std::nullopt;
    return offset;
}

// Compares `width` against the room that is left, so position + width is never computed past the
// end.
std::optional<uint64_t> BinaryPlistTable::bigEndianAt(uint64_t position, size_t width) const
{
    if (position > m_objectsEnd || width > m_objectsEnd - position)
        return std::nullopt;
    return readBigEndian(m_bytes + position, width);
}

// A low nibble of 0xF means the count follows as an integer object of marker 0x1N, 2^N bytes wide.
// Marker 0x5F followed by 0x10 0x14 gives 20 and moves `position` two bytes.
std::optional<uint64_t> BinaryPlistTable::lengthAt(uint8_t marker, uint64_t& position) const
{
    uint64_t count = marker & 0x0F;
    if (count != 0x0F)
        return count;
    if (position >= m_objectsEnd)
        return std::nullopt;
    uint8_t countMarker = m_bytes[position++];
    size_t width = size_t(1) << (countMarker & 0x0F);
    if ((countMarker >> 4) != 0x1 || width > 8 || width > m_objectsEnd - position)
        return std::nullopt;
    count = readBigEndian(m_bytes + position, width);
    position += width;
    return count;
}

// The output is cleared first, so a false result leaves it empty or holding only the references
// read before the bad one.
bool BinaryPlistTable::references(uint64_t object, std::vector<uint64_t>& out) const
{
    out.clear();
    auto offset = offsetOf(object);
    if (!offset)
        return false;
    uint8_t marker = m_bytes[*offset];
    uint8_t kind = marker >> 4;
    bool isArrayOrSet = kind == 0xA || kind == 0xC;
    bool isDictionary = kind == 0xD;
    bool isAsciiString = kind == 0x5;
    bool isUtf16String = kind == 0x6;
    if (!isArrayOrSet && !isDictionary && !isAsciiString && !isUtf16String)
        return true;
    uint64_t position = *offset + 1;
    auto count = lengthAt(marker, position);
    // A count larger than the whole file cannot describe real elements.
    if (!count || *count > m_size)
        return false;
    if (isAsciiString || isUtf16String) {
        size_t unit = isUtf16String ? 2 : 1;
        // Each element of a UTF-16 string is two bytes, so 5 characters need 10 bytes before the
        // trailer.
        if (*count * unit > m_objectsEnd - position)
            return false;
        for (uint64_t i = 0; i < *count; ++i) {
            if (readBigEndian(m_bytes + position + i * unit, unit) == 0)
                return false;
        }
        return true;
    }
    // A dictionary stores all its key references, then all its value references. A dictionary of 3
    // entries with 1-byte references therefore takes 6 bytes.
    uint64_t referenceCount = isDictionary ? *count * 2 : *count;
    if (referenceCount * m_refSize > m_objectsEnd - position)
        return false;
    out.reserve(referenceCount);
    for (uint64_t i = 0; i < referenceCount; ++i) {
        uint64_t reference = readBigEndian(m_bytes + position + i * m_refSize, m_refSize);
        // A reference must name an existing object, so a walk can follow it with offsetOf.
        if (reference >= m_objectCount)
            return false;
        out.push_back(reference);
    }
    return true;
}

std::optional<uint8_t> BinaryPlistTable::kind(uint64_t object) const
{
    auto offset = offsetOf(object);
    if (!offset)
        return std::nullopt;
    return uint8_t(m_bytes[*offset] >> 4);
}

// Marker 0x1N holds a 2^N-byte integer. The smaller widths are zero-extended, so 0x10 0xFF gives
// 255; eight 0xFF bytes give -1 through the signed cast.
std::optional<int64_t> BinaryPlistTable::integer(uint64_t object) const
{
    auto offset = offsetOf(object);
    if (!offset || (m_bytes[*offset] >> 4) != 0x1)
        return std::nullopt;
    size_t width = size_t(1) << (m_bytes[*offset] & 0x0F);
    if (!isPowerOfTwoWidth(width))
        return std::nullopt;
    auto value = bigEndianAt(*offset + 1, width);
    if (!value)
        return std::nullopt;
    return std::bit_cast<int64_t>(*value);
}

// Marker 0x22 holds a 4-byte float and 0x23 an 8-byte double. The big-endian bits are
// reinterpreted as the float or double type, then widened to double.
std::optional<double> BinaryPlistTable::real(uint64_t object) const
{
    auto offset = offsetOf(object);
    if (!offset)
        return std::nullopt;
    uint8_t marker = m_bytes[*offset];
    if (marker == 0x22) {
        auto bits = bigEndianAt(*offset + 1, 4);
        return bits ? std::optional<double>(std::bit_cast<float>(uint32_t(*bits))) : std::nullopt;
    }
    if (marker == 0x23) {
        auto bits = bigEndianAt(*offset + 1, 8);
        return bits ? std::optional<double>(std::bit_cast<double>(*bits)) : std::nullopt;
    }
    return std::nullopt;
}

// Marker 0x08 is false and 0x09 is true; every other marker is not a boolean.
std::optional<bool> BinaryPlistTable::boolean(uint64_t object) const
{
    auto offset = offsetOf(object);
    if (!offset || (m_bytes[*offset] != 0x08 && m_bytes[*offset] != 0x09))
        return std::nullopt;
    return m_bytes[*offset] == 0x09;
}

// Marker 0x8N holds N + 1 bytes, so 0x81 is a 2-byte UID. Only N of 0, 1, 3 and 7 pass.
std::optional<uint64_t> BinaryPlistTable::uid(uint64_t object) const
{
    auto offset = offsetOf(object);
    if (!offset || (m_bytes[*offset] >> 4) != 0x8)
        return std::nullopt;
    size_t width = size_t(m_bytes[*offset] & 0x0F) + 1;
    if (!isPowerOfTwoWidth(width))
        return std::nullopt;
    return bigEndianAt(*offset + 1, width);
}

// The view points into the caller's buffer and lasts only as long as that buffer does. Any NUL
// byte or byte above 0x7F rejects the whole string.
std::optional<std::string_view> BinaryPlistTable::asciiString(uint64_t object) const
{
    auto offset = offsetOf(object);
    if (!offset || (m_bytes[*offset] >> 4) != 0x5)
        return std::nullopt;
    uint64_t position = *offset + 1;
    auto count = lengthAt(m_bytes[*offset], position);
    if (!count || *count > m_objectsEnd - position)
        return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(m_bytes + position), size_t(*count));
    for (char c : text) {
        if (uint8_t(c) == 0 || uint8_t(c) > 0x7F)
            return std::nullopt;
    }
    return text;
}
