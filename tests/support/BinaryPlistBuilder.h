#pragma once

// Binary property lists assembled object by object, for structures no writer produces
// (shared objects, cycles, damaged tables). Header-only: the benchmarks use it too.

#include "platform/core/Value.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace BinaryPlistBuilder {

inline void appendBigEndian(Value::Data& out, uint64_t value, size_t width)
{
    for (size_t i = width; i-- > 0;)
        out.push_back(uint8_t(value >> (8 * i)));
}

// The objects in order, object `root` at the top, references `referenceSize` bytes wide.
inline Value::Data binaryPlist(const std::vector<Value::Data>& objects, uint64_t root = 0, size_t referenceSize = 4)
{
    Value::Data out { 'b', 'p', 'l', 'i', 's', 't', '0', '0' };
    std::vector<uint64_t> offsets;
    for (const auto& object : objects) {
        offsets.push_back(out.size());
        out.insert(out.end(), object.begin(), object.end());
    }
    uint64_t tableOffset = out.size();
    for (uint64_t offset : offsets)
        appendBigEndian(out, offset, 4);
    out.insert(out.end(), 6, 0);
    out.push_back(4); // offset size
    out.push_back(uint8_t(referenceSize));
    appendBigEndian(out, objects.size(), 8);
    appendBigEndian(out, root, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
}

// An array object naming the given objects.
inline Value::Data arrayObject(const std::vector<uint32_t>& references, size_t referenceSize = 4)
{
    Value::Data object { uint8_t(0xA0 | std::min<size_t>(references.size(), 0x0F)) };
    if (references.size() >= 0x0F) {
        object.push_back(0x12);
        appendBigEndian(object, references.size(), 4);
    }
    for (uint32_t reference : references)
        appendBigEndian(object, reference, referenceSize);
    return object;
}

}
