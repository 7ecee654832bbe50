#pragma once

// A vault folder as a web page names it: its path from the vault root, each step a folder's
// own name (fixed folders by their vault names, not their display names) percent-encoded as
// UTF-8, the steps joined by "/", the root being the empty path. The page keeps it in its own
// address's fragment and sends it in the query of every request (FileRoute::kFolderParameter),
// so a page acts on the folder it shows whatever another window opened meanwhile.
//
// Only text here: which folder of the tree a path names now is WebFolder's to answer, on the
// main thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class WebFolderPath {
public:
    // The vault root.
    WebFolderPath() = default;
    explicit WebFolderPath(std::vector<std::string> steps);

    // Reads a path a request sent. A broken escape, bytes that are not UTF-8, and an empty,
    // "." or ".." step name no folder (the path is kept, but names nothing): a page may only
    // walk down from the root by names, never climb or skip.
    static WebFolderPath fromEncoded(std::string_view encoded);

    // Whether the text read as a path at all.
    bool namesAFolder() const { return m_steps.has_value(); }
    // The folder names from the root down; empty for the root and for a path that names
    // nothing.
    const std::vector<std::string>& steps() const;

    // The form a page carries: only unreserved ASCII characters, "%XX" escapes and "/", so
    // it goes unchanged into a query, a Location and a header field. A path that names nothing
    // has no form and answers "".
    std::string encoded() const;

private:
    std::optional<std::vector<std::string>> m_steps { std::vector<std::string> {} };
};
