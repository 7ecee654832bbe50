#pragma once

// File URLs that keep a path's bytes. A Linux file name is any bytes but '/' and NUL; names
// that are not valid UTF-8 must survive the round trip to a URL string and back, or the file
// behind the URL is lost. Paths that are valid UTF-8 give the same URL as QUrl does.

#include <optional>
#include <string>

class FileURL {
public:
    // "file://" and the absolute path, percent-encoded byte by byte where needed.
    static std::string fromPath(const std::string& path);
    // The path's bytes of a local file URL; nullopt for anything else (another scheme, a host,
    // a query, a NUL byte).
    static std::optional<std::string> toPath(const std::string& url);
};
