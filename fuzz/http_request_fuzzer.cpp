// Feeds arbitrary bytes to the HTTP request parser, whole and in the slices the connection
// uses (one line at a time), and checks that both agree and that limits hold; reads the Host
// of a complete header the way the server does.
#include "platform/net/HTTPMessage.h"
#include "platform/net/HeaderText.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    HTTPMessage whole;
    bool wholeAccepted = whole.appendBytes(bytes);

    HTTPMessage byLines;
    bool linesAccepted = true;
    std::string_view rest = bytes;
    while (!rest.empty() && linesAccepted) {
        size_t end = rest.find("\r\n");
        size_t take = end == std::string_view::npos ? rest.size() : end + 2;
        linesAccepted = byLines.appendBytes(rest.substr(0, take));
        rest.remove_prefix(take);
    }

    if (wholeAccepted != linesAccepted || whole.isHeaderComplete() != byLines.isHeaderComplete())
        std::abort();
    if (whole.isHeaderComplete()) {
        if (whole.method() != byLines.method() || whole.url() != byLines.url() || whole.allHeaderFields() != byLines.allHeaderFields())
            std::abort();
        size_t total = whole.method().size() + whole.url().size();
        for (auto& [name, value] : whole.allHeaderFields())
            total += name.size() + value.size();
        if (total > HTTPMessage::kMaxHeaderBytes)
            std::abort();
        (void)whole.headerField("Content-Length");
        // The server decides from the Host whom a request is for: its parts never carry
        // brackets, a trailing dot, a blank or a control character, and an empty name is no
        // name.
        if (auto host = whole.headerField("Host")) {
            if (auto field = parseHostField(*host)) {
                if (field->name.empty() || field->name.ends_with('.') || field->name.find_first_of("[]") != std::string::npos)
                    std::abort();
                for (unsigned char c : field->name) {
                    if (c <= ' ' || c == 0x7f || (c >= 'A' && c <= 'Z'))
                        std::abort();
                }
            }
        }
    }
    auto response = HTTPMessage::response(200);
    response.setHeaderField("X", std::string(bytes.substr(0, 64)));
    if (response.serialize().find("\r\n\r\n") != response.serialize().size() - 4)
        std::abort();
    return 0;
}
