#pragma once

// Which web file manager action a request under /files asks for, decided from the method, the
// URL path (percent escapes kept, no query) and the form field "_method". Item names stay
// percent-encoded here; the action decodes them.

#include <optional>
#include <string>
#include <string_view>

enum class FileAction {
    List,
    Show,
    Delete,
    Upload,
    NotFound,
    MethodNotAllowed,
};

struct FileRoute {
    FileAction action { FileAction::NotFound };
    std::string itemName;
    // A POST with "_method" "save": the download is answered as an attachment.
    bool saveAsAttachment { false };

    // Whether the path belongs to the web file manager: its first segment, up to its first
    // ".", is "files" in any case (/files, /FILES/x and /files.json all qualify).
    static bool isFilesPath(std::string_view urlPath);

    static FileRoute forRequest(std::string_view method, std::string_view urlPath, std::string_view methodParameter);

    // The query parameter by which a page names the folder it shows (a WebFolderPath); a
    // request without it acts on the process-wide current folder.
    static constexpr std::string_view kFolderParameter = "folder";

    // The raw (still percent-encoded) value of the first query parameter of that name in a
    // request target; a parameter without "=" has the empty value. A view into `target`.
    static std::optional<std::string_view> queryParameter(std::string_view target, std::string_view name);

    // The path part of a request target: no query, no fragment, no scheme and authority. A view
    // into `target`, valid as long as it is.
    static std::string_view pathOfTarget(std::string_view target);
};
