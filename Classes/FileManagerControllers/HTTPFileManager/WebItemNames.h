#pragma once

// How vault item names cross the web boundary: decoded from request paths, written into the
// folder listing and the download headers, and accepted from uploads.

#include <optional>
#include <string>
#include <string_view>

class WebItemNames {
public:
    // Percent-decodes one path part as UTF-8. A malformed escape or bytes that are not UTF-8
    // name nothing (nullopt).
    static std::optional<std::string> percentDecoded(std::string_view encoded);

    // Percent-encodes every byte outside the unreserved ASCII characters, so the name fits
    // any part of a URL; percentDecoded() reads it back.
    static std::string percentEncoded(std::string_view name);

    // The name inside a single-quoted listing entry: backslashes and single quotes get a
    // backslash before them, so no name can end its entry early.
    static std::string escapedForListing(std::string_view name);

    // The "Content-disposition" value of a download saved as an attachment: the quoted
    // filename with its quotes and backslashes escaped and anything outside printable ASCII
    // replaced by "_", followed by the exact name in the UTF-8 form (filename*=UTF-8'').
    static std::string attachmentDisposition(std::string_view name);

    // The name an upload is stored under: the last "/"-separated element of the name the
    // browser sent. Refused (nullopt): an empty name, ".", "..", a name with control
    // characters or one that is not UTF-8.
    static std::optional<std::string> storedUploadName(std::string_view sentName);

    // Whether the name holds a control character (C0, DEL or C1) or is not UTF-8.
    static bool hasControlCharacters(std::string_view name);
};
