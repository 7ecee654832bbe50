// Keyed archives are read from the settings file, which anyone with the user's rights can
// replace. Whatever the unarchiver accepts must archive again and read back, and the quick
// reader of number-only archives must answer as the full decode does, or not at all.
#include "platform/core/KeyedArchive.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

Value::Data archived(const Value::Dictionary& decoded)
{
    KeyedArchiver archiver;
    for (const auto& [key, value] : decoded)
        archiver.encode(key, value);
    return archiver.finish();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    auto decoded = KeyedUnarchiver::decode(bytes);
    // Compared as archives: a NaN read both ways is the same number, though it is unequal
    // to itself as a value.
    if (auto numbers = KeyedUnarchiver::decodeNumbers(bytes); numbers && decoded && archived(*numbers) != archived(*decoded))
        __builtin_trap();
    if (!decoded)
        return 0;
    if (!KeyedUnarchiver::decode(archived(*decoded)))
        __builtin_trap();
    return 0;
}
