// Reads arbitrary bodies with the multipart reader: the first line is the Content-Type, the
// rest the body, delivered in chunks whose sizes come from the input. Checks that the content
// handed on is exactly the body's bytes up to the first delimiter, whatever the chunking.
#include "platform/net/MultipartReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t lineEnd = input.find('\n');
    if (lineEnd == std::string_view::npos || size < 2)
        return 0;
    std::string_view contentType = input.substr(0, lineEnd);
    std::string_view rest = input.substr(lineEnd + 1);
    if (rest.empty())
        return 0;
    unsigned chunkSeed = static_cast<unsigned char>(rest.front());
    std::string_view body = rest.substr(1);

    auto boundary = MultipartReader::boundaryFromContentType(contentType);
    if (boundary.status == MultipartReader::BoundaryStatus::Refused && boundary.boundary.size() != 0)
        std::abort();
    if (boundary.status != MultipartReader::BoundaryStatus::Valid)
        return 0;
    if (boundary.boundary.empty() || boundary.boundary.size() > MultipartReader::kMaxBoundaryLength)
        std::abort();

    MultipartReader reader(boundary.boundary);
    std::string_view firstChunk = body.substr(0, 8190);
    auto bytes = [](std::string_view text) {
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    };
    auto part = reader.readPartHeader(bytes(firstChunk), "MSIE 6.0; Windows NT");
    if (!part)
        return 0;
    if (part->contentOffset > firstChunk.size())
        std::abort();

    std::string_view content = body.substr(part->contentOffset);
    std::string out;
    bool complete = false;
    size_t position = 0;
    size_t chunk = 1 + chunkSeed % 97;
    while (position < content.size()) {
        auto piece = content.substr(position, chunk);
        complete = reader.consumeContent(bytes(piece), [&](std::span<const uint8_t> b) {
            out.append(reinterpret_cast<const char*>(b.data()), b.size());
        });
        position += piece.size();
        chunk = 1 + (chunk * 31 + 7) % 8190;
    }

    std::string delimiter = "\r\n--" + boundary.boundary;
    size_t found = content.find(delimiter);
    if (found != std::string_view::npos) {
        if (!complete || out != content.substr(0, found))
            std::abort();
    } else {
        if (complete || content.substr(0, out.size()) != out || out.size() + delimiter.size() < content.size())
            std::abort();
    }
    return 0;
}
