// A text file's bytes come from anywhere (imports, shared folders, the web file manager): the
// editor's reading of them must give back every byte on a save, and count them as it writes.
#include "Classes/TextEditor/TextFileCodec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto decoded = TextFileCodec::decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const auto bytes = TextFileCodec::encode(decoded.text, decoded.encoding);
    if (!bytes || bytes->size() != size || !std::equal(bytes->begin(), bytes->end(), data))
        __builtin_trap();
    if (TextFileCodec::encodedSize(decoded.text, decoded.encoding) != qsizetype(size))
        __builtin_trap();
    return 0;
}
