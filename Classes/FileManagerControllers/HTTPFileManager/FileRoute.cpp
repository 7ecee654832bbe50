/*
 * Decides which web file manager action a request asks for and takes the path and query parameters
 * out of a raw request target. It works on string views, so nothing is copied until a route needs
 * its item name. forRequest splits the path at every slash, and the third and fourth segments give
 * the item name. pathOfTarget and queryParameter return views into the target they are given, so
 * that target must outlive them.
 */
#include "FileRoute.h"

#include "platform/net/HeaderText.h"

#include <algorithm>
#include <vector>

namespace {

// Keeps empty segments. "/files/a" gives "", "files", "a", and a path with no slash comes back as
// its only segment.
std::vector<std::string_view> segmentsOf(std::string_view path)
{
    std::vector<std::string_view> segments;
    segments.reserve(8);
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) {
            segments.push_back(path.substr(start));
            return segments;
        }
        segments.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
}

// Two segments joined as a path: an empty side adds nothing.
std::string joinedAsPath(std::string_view first, std::string_view second)
{
    if (first.empty())
        return std::string(second);
    if (second.empty())
        return std::string(first);
    return std::string(first) + "/" + std::string(second);
}

}

bool FileRoute::isFilesPath(std::string_view urlPath)
{
    // Asked of every request the server reads, so it looks at the second segment in place.
    size_t slash = urlPath.find('/');
    if (slash == std::string_view::npos)
        return false;
    // For "/files.json/x" the second segment is "files.json", and the part before its dot is
    // "files", so the path qualifies. A path with no '/' never does.
    auto second = urlPath.substr(slash + 1);
    second = second.substr(0, second.find('/'));
    return equalsIgnoringCase(second.substr(0, second.find('.')), "files");
}

FileRoute FileRoute::forRequest(std::string_view method, std::string_view urlPath, std::string_view methodParameter)
{
    auto segments = segmentsOf(urlPath);
    bool isGet = method == "GET";
    bool isPost = method == "POST";

    // A GET or a "save" POST reads an item. "/files/a" (three segments) shows "a", "/files/a/b"
    // shows "a/b", and any other depth is NotFound.
    if (isGet || (isPost && equalsIgnoringCase(methodParameter, "save"))) {
        bool save = !isGet;
        if (equalsIgnoringCase(urlPath, "/files"))
            return { FileAction::List, {}, false };
        if (segments.size() == 3)
            return { FileAction::Show, std::string(segments[2]), save };
        if (segments.size() == 4)
            return { FileAction::Show, joinedAsPath(segments[2], segments[3]), save };
        return { FileAction::NotFound, {}, false };
    }
    if (isPost && equalsIgnoringCase(methodParameter, "delete")) {
        if (segments.size() == 4)
            return { FileAction::Delete, joinedAsPath(segments[2], segments[3]), false };
        if (segments.size() >= 3)
            return { FileAction::Delete, std::string(segments[2]), false };
        return { FileAction::NotFound, {}, false };
    }
    if (isPost)
        return { FileAction::Upload, {}, false };
    return { FileAction::MethodNotAllowed, {}, false };
}

std::string_view FileRoute::pathOfTarget(std::string_view target)
{
    // One pass for either mark (find_first_of searches the set once per character).
    auto end = std::find_if(target.begin(), target.end(), [](char c) { return c == '?' || c == '#'; });
    auto path = target.substr(0, size_t(end - target.begin()));
    // An absolute-form target ("http://host/files") names its path after the authority.
    auto scheme = path.find("://");
    if (scheme != std::string_view::npos && path.find('/') > scheme) {
        auto slash = path.find('/', scheme + 3);
        path = slash == std::string_view::npos ? std::string_view("/") : path.substr(slash);
    }
    return path;
}

std::optional<std::string_view> FileRoute::queryParameter(std::string_view target, std::string_view name)
{
    auto question = target.find('?');
    if (question == std::string_view::npos)
        return std::nullopt;
    auto query = target.substr(question + 1);
    query = query.substr(0, query.find('#'));
    // Stops at the first pair whose name matches exactly, case included and undecoded.
    // "?folder=a&folder=b" yields "a".
    for (;;) {
        auto ampersand = query.find('&');
        auto pair = query.substr(0, ampersand);
        auto equals = pair.find('=');
        if (pair.substr(0, equals) == name)
            return equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        if (ampersand == std::string_view::npos)
            return std::nullopt;
        query.remove_prefix(ampersand + 1);
    }
}
