// Keyed archives are read from the settings file, which anyone with the user's rights can
// replace. Whatever the unarchiver accepts must archive again and read back.
#include "platform/core/KeyedArchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto decoded = KeyedUnarchiver::decode(Value::Data(data, data + size));
    if (!decoded)
        return 0;
    KeyedArchiver archiver;
    for (const auto& [key, value] : *decoded)
        archiver.encode(key, value);
    if (!KeyedUnarchiver::decode(archiver.finish()))
        __builtin_trap();
    return 0;
}
