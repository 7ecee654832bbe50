// Request paths and upload names from the network: routing, percent decoding and the name
// rules must answer every input without crashing, and what they accept must stay inside the
// rules (no "/" in a stored upload name, no line break in a download header).
#include "FileManagerControllers/HTTPFileManager/FileListing.h"
#include "FileManagerControllers/HTTPFileManager/FileRoute.h"
#include "FileManagerControllers/HTTPFileManager/WebFolderPath.h"
#include "FileManagerControllers/HTTPFileManager/WebItemNames.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    auto newline = input.find('\n');
    std::string formMethod = newline == std::string::npos ? "" : input.substr(newline + 1);
    std::string target = input.substr(0, newline);

    // A folder a page names reads back as the same folder from its own encoding, which only
    // ever holds what a query, a Location and a header field carry unchanged.
    if (auto folder = FileRoute::queryParameter(target, FileRoute::kFolderParameter)) {
        auto named = WebFolderPath::fromEncoded(*folder);
        auto encoded = named.encoded();
        if (encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%/") != std::string::npos)
            abort();
        if (named.namesAFolder() && WebFolderPath::fromEncoded(encoded).steps() != named.steps())
            abort();
    }

    auto path = FileRoute::pathOfTarget(target);
    FileRoute::isFilesPath(path);
    for (const char* method : { "GET", "POST", "HEAD" }) {
        auto route = FileRoute::forRequest(method, path, formMethod);
        if (auto name = WebItemNames::percentDecoded(route.itemName)) {
            auto header = WebItemNames::attachmentDisposition(*name);
            if (header.find_first_of("\r\n") != std::string::npos)
                abort();
            FileListing::text(*name, { { *name, false } });
        }
    }
    if (auto stored = WebItemNames::storedUploadName(input)) {
        if (stored->find('/') != std::string::npos || *stored == "." || *stored == "..")
            abort();
    }
    return 0;
}
