/*
 * Table tests for FileRoute's pure parsing functions, with no server involved. forRequest maps the
 * HTTP method, the path and the form's _method to an action, an item name still percent-encoded,
 * and a save flag. isFilesPath, pathOfTarget and queryParameter pick apart the request target.
 */
#include "FileManagerControllers/HTTPFileManager/FileRoute.h"

#include <gtest/gtest.h>

namespace {

// One row per request. formMethod is the form's _method value, and itemName and save are the
// expected route fields.
struct RouteCase {
    const char* label;
    const char* method;
    const char* path;
    const char* formMethod;
    FileAction action;
    const char* itemName;
    bool save;
};

// Turns actions into names, so a failed comparison prints readable words; "?" covers any value
// outside the cases.
const char* actionName(FileAction action)
{
    switch (action) {
    case FileAction::List: return "list";
    case FileAction::Show: return "show";
    case FileAction::Delete: return "delete";
    case FileAction::Upload: return "upload";
    case FileAction::NotFound: return "404";
    case FileAction::MethodNotAllowed: return "405";
    }
    return "?";
}

}

TEST(FileRoute, routingTable)
{
    // GET ignores _method. A POST whose _method is neither save nor delete is an upload with an
    // empty item. Five segments are NotFound for a GET, but a delete of the first item name.
    const RouteCase cases[] = {
        { "list", "GET", "/files", "", FileAction::List, "", false },
        { "list in capitals", "GET", "/FILES", "", FileAction::List, "", false },
        { "list by a save post", "POST", "/files", "save", FileAction::List, "", false },
        { "get ignores _method", "GET", "/files/a.jpg", "delete", FileAction::Show, "a.jpg", false },
        { "show keeps escapes", "GET", "/files/a%20b.jpg", "", FileAction::Show, "a%20b.jpg", false },
        { "show of a trailing slash", "GET", "/files/a/", "", FileAction::Show, "a", false },
        { "show of four segments", "GET", "/files/a/b", "", FileAction::Show, "a/b", false },
        { "save in any case", "POST", "/files/a.jpg", "SAVE", FileAction::Show, "a.jpg", true },
        { "empty item", "GET", "/files/", "", FileAction::Show, "", false },
        { "five segments", "GET", "/files/a/b/c", "", FileAction::NotFound, "", false },
        { "files with a dot", "GET", "/files.json", "", FileAction::NotFound, "", false },
        { "delete", "POST", "/files/a.jpg", "delete", FileAction::Delete, "a.jpg", false },
        { "delete in capitals", "POST", "/files/a.jpg", "DELETE", FileAction::Delete, "a.jpg", false },
        { "delete of four segments", "POST", "/files/a/b", "delete", FileAction::Delete, "a/b", false },
        { "delete of a trailing slash", "POST", "/files/a/", "delete", FileAction::Delete, "a", false },
        { "delete of five segments", "POST", "/files/a/b/c", "delete", FileAction::Delete, "a", false },
        { "delete of the folder itself", "POST", "/files", "delete", FileAction::NotFound, "", false },
        { "upload", "POST", "/files", "", FileAction::Upload, "", false },
        { "upload with another _method", "POST", "/files/x", "put", FileAction::Upload, "", false },
        { "head", "HEAD", "/files", "", FileAction::MethodNotAllowed, "", false },
        { "put", "PUT", "/files/a.jpg", "", FileAction::MethodNotAllowed, "", false },
    };
    for (const auto& c : cases) {
        auto route = FileRoute::forRequest(c.method, c.path, c.formMethod);
        // Compared as names rather than enum values, so failures are readable.
        EXPECT_STREQ(actionName(route.action), actionName(c.action)) << c.label;
        EXPECT_EQ(route.itemName, c.itemName) << c.label;
        EXPECT_EQ(route.saveAsAttachment, c.save) << c.label;
    }
}

TEST(FileRoute, filesPathsAreTheFirstSegmentUpToItsDot)
{
    // "/files.json" counts as a files path even though forRequest answers it NotFound; "/filesx"
    // and a path without its leading slash do not.
    const std::pair<const char*, bool> cases[] = {
        { "/files", true },
        { "/FILES/x", true },
        { "/files.json", true },
        { "/files/", true },
        { "/filesx", false },
        { "/", false },
        { "/index.html", false },
        { "", false },
        { "*", false },
        { "files", false },
    };
    for (auto [path, expected] : cases)
        EXPECT_EQ(FileRoute::isFilesPath(path), expected) << path;
}

TEST(FileRoute, pathOfTargetDropsQueryAndAuthority)
{
    // Query and fragment are dropped, but an escaped "?" stays. An absolute URL loses its scheme
    // and authority, and an authority with no path gives "/". A target that starts with "/" is
    // kept whole even when it contains "://".
    EXPECT_EQ(FileRoute::pathOfTarget("/files?x=1"), "/files");
    EXPECT_EQ(FileRoute::pathOfTarget("/files/a%3Fb#top"), "/files/a%3Fb");
    EXPECT_EQ(FileRoute::pathOfTarget("http://host:8080/files/a"), "/files/a");
    EXPECT_EQ(FileRoute::pathOfTarget("http://host"), "/");
    EXPECT_EQ(FileRoute::pathOfTarget("/a://b"), "/a://b");
}

TEST(FileRoute, queryParameterIsTheFirstOfItsNameStillEncoded)
{
    struct Case {
        const char* label;
        const char* target;
        std::optional<std::string_view> expected;
    };
    // The value is returned still encoded and only from the query. An empty value and a name with
    // no "=" both give "". Only the exact name matches, and the first match wins.
    const Case cases[] = {
        { "no query", "/files", std::nullopt },
        { "the only parameter", "/files?folder=Pictures/Holiday", "Pictures/Holiday" },
        { "escapes kept", "/files/a.txt?folder=Urlaub%20%F0%9F%8F%96", "Urlaub%20%F0%9F%8F%96" },
        { "among others", "/files?_=1&folder=Text&x", "Text" },
        { "the first of two", "/files?folder=A&folder=B", "A" },
        { "the root", "/files?folder=", "" },
        { "without a value", "/files?folder", "" },
        { "not a longer name", "/files?folders=A&xfolder=B", std::nullopt },
        { "not in the fragment", "/files?x=1#folder=A", std::nullopt },
        { "not in the path", "/files/folder=A", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileRoute::queryParameter(c.target, FileRoute::kFolderParameter), c.expected) << c.label;
}
