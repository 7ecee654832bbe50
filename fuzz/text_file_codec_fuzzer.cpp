// A text file's bytes come from anywhere (imports, shared folders, the web file manager): the
// editor's reading of them must give back every byte on a save, and count them as it writes.
// Each input is read as it comes, and framed so that each other reading is taken too: after a
// UTF-16 byte order mark of either order, and after a run of Windows-1252 quotes (stray bytes
// in UTF-8), more than the rest can hold UTF-8 characters.
#include "Classes/TextEditor/TextFileCodec.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

void roundTrip(QByteArrayView bytes, std::optional<TextFileCodec::Encoding> expected)
{
    const auto decoded = TextFileCodec::decode(bytes);
    if (expected && decoded.format.encoding != *expected)
        __builtin_trap();
    const auto encoded = TextFileCodec::encode(decoded.text, decoded.format);
    if (!encoded || qsizetype(encoded->size()) != bytes.size()
        || !std::equal(encoded->begin(), encoded->end(), reinterpret_cast<const uint8_t*>(bytes.data())))
        __builtin_trap();
    if (TextFileCodec::encodedSize(decoded.text, decoded.format.encoding) + decoded.format.framingSize() != bytes.size())
        __builtin_trap();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    roundTrip(input, std::nullopt);
    roundTrip(QByteArray("\xFF\xFE") + input, TextFileCodec::Encoding::Utf16LittleEndian);
    roundTrip(QByteArray("\xFE\xFF") + input, TextFileCodec::Encoding::Utf16BigEndian);
    roundTrip(QByteArray(qsizetype(size / 2 + 1), '\x93') + input, TextFileCodec::Encoding::Windows1252);
    return 0;
}
