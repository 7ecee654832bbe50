#include "FileManagerControllers/HTTPFileManager/FileResource.h"
#include "FileManagerControllers/HTTPFileManager/HTTPServer.h"
#include "FileManagerControllers/HTTPFileManager/UploadTemporaryFile.h"
#include "HTTPServerFixture.h"
#include "WebFileManagerFixture.h"

#include "Classes/Common/ThumbnailQueue.h"
#include "Classes/Common/Utils.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "tests/support/LoopbackClient.h"

#include <cstdio>

namespace {

class FileResourceTest : public WebFileManagerTest {
protected:
    // Order matters: the base SetUp runs first so the vault and root exist before the server
    // starts. An ASSERT here stops the test and prints the server's start error.
    void SetUp() override
    {
        WebFileManagerTest::SetUp();
        server = HTTPServer::create();
        server->setInterfaceAddress("127.0.0.1");
        server->setResourceClass(FileResource::resourceClass());
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        // Only these three notification names are recorded. The object is cast to a string without
        // a check, and a null object is recorded as "(none)", e.g. "FileDeleted:Grüße.txt".
        for (const char* name : { "FileDeleted", "UploadingFinished", "UploadingFailed" }) {
            m_observers.push_back(NotificationCenter::defaultCenter().addObserver(name, [this](const Notification& n) {
                auto object = std::static_pointer_cast<std::string>(n.object);
                posted.push_back(n.name + ":" + (object ? *object : "(none)"));
            }));
        }
    }

    // Teardown runs in the reverse order of SetUp: observers first, then the server, then the
    // vault fixture.
    void TearDown() override
    {
        m_observers.clear();
        server->stop();
        WebFileManagerTest::TearDown();
    }

    // Builds the request text by hand. A non-empty form body adds an urlencoded Content-Type and
    // its exact Content-Length. False is passed for HEAD, because a HEAD response carries no body
    // to read.
    std::optional<ParsedHTTPResponse> request(const std::string& method, const std::string& path,
        const std::string& formBody = {})
    {
        std::string text = method + " " + path + " HTTP/1.1\r\n" + hostField(server->port());
        if (!formBody.empty()) {
            text += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                + std::to_string(formBody.size()) + "\r\n";
        }
        return requestOnce(server->port(), text + "\r\n" + formBody, method != "HEAD");
    }

    // Every upload uses the one boundary "B0undary" and goes to /files unless a path with a query
    // is given.
    std::optional<ParsedHTTPResponse> upload(const std::string& fileName, const std::string& content,
        const std::string& path = "/files")
    {
        auto body = HTTPServerFixture::multipartBody("B0undary", fileName, content);
        return requestOnce(server->port(), HTTPServerFixture::uploadRequest(server->port(), "B0undary", body, path));
    }

    std::shared_ptr<HTTPServer> server;
    std::vector<std::string> posted;

private:
    // Filled in SetUp and cleared in TearDown before the server stops.
    std::vector<NotificationObserver> m_observers;
};

}

// Covers the plain listing and the routes that must fail, then one folder change and one step up.
TEST_F(FileResourceTest, listingAndRoutesOverHTTP)
{
    // The "_=1" query is ignored by the listing.
    auto listing = request("GET", "/files?_=1");
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->status, 200);
    EXPECT_EQ(listing->header("content-type"), "text/plain; charset=utf-8");
    // Only the first 71 characters are checked: the label entry for the top directory, with id -1,
    // and the start of the next entry.
    EXPECT_EQ(listing->body.substr(0, 71), "[{'name':'(You are in the top directory)', 'id':-1, 'class':'label'},{'");

    struct Case {
        const char* label;
        const char* method;
        const char* path;
        const char* form;
        int status;
    };
    // Cases run in order on one process-wide current folder. The early "going up" is a 404 because
    // the current folder is still the root. The last case, in capitals, opens Pictures and leaves
    // it current.
    const Case cases[] = {
        { "a HEAD is not allowed", "HEAD", "/files", "", 405 },
        { "a PUT is not allowed", "PUT", "/files/x", "", 405 },
        { "an unknown item", "GET", "/files/nothing.jpg", "", 404 },
        { "going up from the top", "GET", "/files/Go%20Up%20A%20Directory", "", 404 },
        { "five segments", "GET", "/files/a/b/c", "", 404 },
        { "a name that is not UTF-8", "GET", "/files/%E9", "", 404 },
        { "a broken escape", "GET", "/files/a%2", "", 404 },
        { "a delete of the folder itself", "POST", "/files", "_method=delete", 404 },
        { "opening a fixed folder", "GET", "/FILES/Pictures", "", 302 },
    };
    for (const auto& c : cases) {
        auto response = request(c.method, c.path, c.form);
        ASSERT_TRUE(response) << c.label;
        EXPECT_EQ(response->status, c.status) << c.label;
    }
    // Only the 302 case moved the current folder.
    EXPECT_EQ(current(), pictures());
    // From Pictures, going up redirects to "/" and makes the root current again.
    auto up = request("GET", "/files/Go%20Up%20A%20Directory");
    ASSERT_TRUE(up);
    EXPECT_EQ(up->status, 302);
    EXPECT_EQ(up->header("location"), "/");
    EXPECT_EQ(current(), root);
}

// Checks that content types come from the file name with nosniff, and that only a save answers as
// an attachment.
TEST_F(FileResourceTest, downloadsAreNeverSniffedAndSaveAsAttachment)
{
    auto trip = userFolder("Trip");
    // The name holds double quotes to test escaping in Content-Disposition.
    fileIn(trip, "say \"hi\".png", "PNGBYTES");
    fileIn(trip, "page.html", "<script>alert(1)</script>");
    FileManagerController::setCurrentFileManagerDirectory(trip);

    // The quotes travel percent-encoded in the path.
    auto shown = request("GET", "/files/say%20%22hi%22.png");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->status, 200);
    EXPECT_EQ(shown->body, "PNGBYTES");
    EXPECT_EQ(shown->header("x-content-type-options"), "nosniff");
    EXPECT_EQ(shown->header("content-type"), "image/png");
    EXPECT_FALSE(shown->hasHeader("content-disposition"));

    // "_method=SAVE" in capitals still saves.
    auto saved = request("POST", "/files/say%20%22hi%22.png", "_method=SAVE");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, 200);
    EXPECT_EQ(saved->body, "PNGBYTES");
    // The plain filename escapes each quote with a backslash, and filename* carries the
    // percent-encoded UTF-8 name.
    EXPECT_EQ(saved->header("content-disposition"),
        "attachment; filename=\"say \\\"hi\\\".png\"; filename*=UTF-8''say%20%22hi%22.png");

    auto page = request("GET", "/files/page.html");
    ASSERT_TRUE(page);
    // An HTML file is not served as HTML; it goes out as application/octet-stream.
    EXPECT_EQ(page->header("content-type"), "application/octet-stream");
    EXPECT_EQ(page->header("x-content-type-options"), "nosniff");

    // A trailing slash names the item too.
    auto slashed = request("GET", "/files/page.html/");
    ASSERT_TRUE(slashed);
    EXPECT_EQ(slashed->status, 200);
}

// Shows that the server resolves items through the current tree, not through a folder it saw
// before the vault was replaced.
TEST_F(FileResourceTest, aVaultLoadedAnewIsServedFromItsNewFolder)
{
    fileIn(userFolder("Trip"), "note.txt", "old vault");
    FileManagerController::setCurrentFileManagerDirectory(root->getSubdirectoryWithName("Trip"));
    auto before = request("GET", "/files/note.txt");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->body, "old vault");

    // The old root moves aside whole, and a vault with the same layout takes its place.
    ASSERT_EQ(::rename(vault().c_str(), (vault() + ".moved").c_str()), 0);
    // The file manager is torn down and a new root is read from the freshly empty vault path.
    FileManager::remove();
    root = FileManager::getRootDirectory();
    ASSERT_TRUE(root);
    fileIn(userFolder("Trip"), "note.txt", "new vault");
    // The new tree's Trip is a different Directory object with the same name.
    FileManagerController::setCurrentFileManagerDirectory(root->getSubdirectoryWithName("Trip"));
    auto after = request("GET", "/files/note.txt");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->body, "new vault");
}

// Checks that only a real removal posts FileDeleted: a missing item and a fixed folder both
// redirect but post nothing.
TEST_F(FileResourceTest, deletePostsOnlyWhatLeftTheTree)
{
    auto trip = userFolder("Trip");
    auto file = fileIn(trip, "Grüße.txt");
    FileManagerController::setCurrentFileManagerDirectory(trip);

    // A missing item is not an error; it is answered with the same 302 as a success.
    auto missing = request("POST", "/files/nothing.txt", "_method=delete");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 302);
    // This is the percent-encoded UTF-8 of the name created above; "Delete" is in mixed case.
    auto deleted = request("POST", "/files/Gr%C3%BC%C3%9Fe.txt", "_method=Delete");
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->status, 302);
    EXPECT_FALSE(FileSystem::exists(file->path()));

    FileManagerController::setCurrentFileManagerDirectory(root);
    // A fixed folder is refused quietly: still a 302, and it stays listed.
    auto fixed = request("POST", "/files/Pictures", "_method=delete");
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->status, 302);
    EXPECT_TRUE(lists(root, "Pictures"));

    RunLoop::processEvents();
    // Exactly one notification arrives, and its object is the decoded name.
    EXPECT_EQ(posted, std::vector<std::string> { "FileDeleted:Grüße.txt" });
}

// Checks that uploads go where the placement rule puts them, keep only the base name, and never
// overwrite an existing file.
TEST_F(FileResourceTest, uploadsLandByThePlacementRuleUnderTheirStoredName)
{
    // The "../../" parts are dropped. The PDF goes to the "Adobe Acrobat" folder, which then
    // becomes the current folder.
    auto first = upload("../../manual.pdf", "%PDF one");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 302);
    EXPECT_EQ(FileSystem::readTextFile(inVault("Adobe Acrobat/manual.pdf")), "%PDF one");
    EXPECT_EQ(current()->name(), "Adobe Acrobat");

    // The same name a second time is stored as "manual_2.pdf".
    auto second = upload("manual.pdf", "%PDF two");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 302);
    EXPECT_EQ(FileSystem::readTextFile(inVault("Adobe Acrobat/manual_2.pdf")), "%PDF two");

    RunLoop::processEvents();
    // Each notification names the stored file, not the name sent.
    EXPECT_EQ(posted, (std::vector<std::string> { "UploadingFinished:manual.pdf", "UploadingFinished:manual_2.pdf" }));
    // No temporary upload file is left behind.
    EXPECT_EQ(FileSystem::listDirectory(HTTPServer::uploadDirectory()), std::vector<std::string> {});
}

// Checks that each refused name is a 400, posts UploadingFailed, and leaves nothing in the folder
// or the upload directory.
TEST_F(FileResourceTest, refusedUploadsAreAnErrorAndStoreNothing)
{
    auto projects = userFolder("Projects");
    // The names are "..", two reserved-looking suffixes, and a name with a tab.
    for (const char* name : { "..", "x.dirpref", "clip.duration_property", "two\tparts.txt" }) {
        // The current folder is set again before each upload, since a stored upload can move it.
        FileManagerController::setCurrentFileManagerDirectory(projects);
        auto response = upload(name, "data");
        ASSERT_TRUE(response) << name;
        EXPECT_EQ(response->status, 400) << name;
    }
    // A form without a file and without "_method" carries no upload at all.
    auto plain = request("POST", "/files", "note=1");
    ASSERT_TRUE(plain);
    // This form is a plain redirect, and it posts nothing, as the exact four-entry list below
    // proves.
    EXPECT_EQ(plain->status, 302);

    RunLoop::processEvents();
    EXPECT_EQ(posted, (std::vector<std::string> { "UploadingFailed:..", "UploadingFailed:x.dirpref",
                          "UploadingFailed:clip.duration_property", "UploadingFailed:two\tparts.txt" }));
    EXPECT_TRUE(projects->subelements().empty());
    EXPECT_EQ(FileSystem::listDirectory(projects->path()), std::vector<std::string> {});
    EXPECT_EQ(FileSystem::listDirectory(HTTPServer::uploadDirectory()), std::vector<std::string> {});
}

// Checks that a slow upload does not block a second client's upload or a listing.
TEST_F(FileResourceTest, twoClientsAtOnce)
{
    auto projects = userFolder("Projects");
    FileManagerController::setCurrentFileManagerDirectory(projects);
    std::string bigContent(100000, 'a');
    auto body = HTTPServerFixture::multipartBody("B0undary", "big.txt", bigContent);
    auto smallBody = HTTPServerFixture::multipartBody("B0undary", "small.txt", "small");

    // Both requests are in flight before either is answered; the big one arrives in halves.
    LoopbackClient big(server->port());
    // Both connections are open before any data is sent.
    LoopbackClient small(server->port());
    auto bigRequest = HTTPServerFixture::uploadRequest(server->port(), "B0undary", body, "/files");
    // Only the first half is sent, so the server holds a partial body for this connection.
    ASSERT_TRUE(big.send(bigRequest.substr(0, bigRequest.size() / 2)));
    ASSERT_TRUE(small.send(HTTPServerFixture::uploadRequest(server->port(), "B0undary", smallBody, "/files")));
    // The small upload finishes while the big one is still incomplete.
    auto smallResponse = small.readResponse();
    ASSERT_TRUE(smallResponse);
    EXPECT_EQ(smallResponse->status, 302);
    // The listing already shows small.txt with the big upload pending.
    auto listing = request("GET", "/files");
    ASSERT_TRUE(listing);
    EXPECT_NE(listing->body.find("'small.txt'"), std::string::npos);
    // The rest arrives, and the big file is stored whole.
    ASSERT_TRUE(big.send(bigRequest.substr(bigRequest.size() / 2)));
    auto bigResponse = big.readResponse();
    ASSERT_TRUE(bigResponse);
    EXPECT_EQ(bigResponse->status, 302);

    EXPECT_EQ(FileSystem::readTextFile(FileSystem::join(projects->path(), "big.txt")), bigContent);
    EXPECT_EQ(FileSystem::readTextFile(FileSystem::join(projects->path(), "small.txt")), "small");
    // small.txt is listed first because it was stored first.
    EXPECT_EQ(namesOf(projects), (std::vector<std::string> { "small.txt", "big.txt" }));
}

// Injects one failure at a time into the temporary upload file and checks the status, the single
// notification, and that no file is left in either place.
TEST_F(FileResourceTest, uploadsThatDidNotSurviveAreAnsweredAsErrors)
{
    using Operation = UploadTemporaryFile::Operation;
    // The body stops without its closing delimiter.
    const std::string cutBody = "--B0undary\r\nContent-Disposition: form-data; name=\"newfile\"; filename=\"cut.txt\"\r\n\r\nabc";
    struct Case {
        const char* label;
        std::optional<Operation> failing;
        int error;
        std::string body;
        int status;
        std::vector<std::string> posted;
    };
    // ENOSPC answers 507 and EIO answers 500. The "e" body is three write buffers long, so the
    // failing write comes while data still arrives. The "f" body passes the early-sync interval by
    // one buffer, so a sync runs before the end. A part with no filename is a 400 with no
    // notification; an empty file choice is a plain 302.
    const Case cases[] = {
        { "the upload file cannot be created", Operation::Create, EIO, HTTPServerFixture::multipartBody("B0undary", "a.txt", "data"), 500, { "UploadingFailed:a.txt" } },
        { "the disk fills while writing", Operation::Write, ENOSPC, HTTPServerFixture::multipartBody("B0undary", "b.txt", "data"), 507, { "UploadingFailed:b.txt" } },
        { "the disk fails while writing", Operation::Write, EIO, HTTPServerFixture::multipartBody("B0undary", "c.txt", "data"), 500, { "UploadingFailed:c.txt" } },
        { "the disk fills while the rest still arrives", Operation::Write, ENOSPC,
            HTTPServerFixture::multipartBody("B0undary", "e.txt", std::string(3 * UploadTemporaryFile::kWriteBufferSize, 'e')), 507,
            { "UploadingFailed:e.txt" } },
        { "the final sync fails", Operation::Sync, EIO, HTTPServerFixture::multipartBody("B0undary", "d.txt", "data"), 500, { "UploadingFailed:d.txt" } },
        { "a sync fails while the rest still arrives", Operation::Sync, EIO,
            HTTPServerFixture::multipartBody("B0undary", "f.txt", std::string(UploadTemporaryFile::kEarlySyncInterval + UploadTemporaryFile::kWriteBufferSize, 'f')),
            500, { "UploadingFailed:f.txt" } },
        { "the body ends before its closing delimiter", std::nullopt, 0, cutBody, 400, { "UploadingFailed:cut.txt" } },
        { "the part header names no file", std::nullopt, 0, "--B0undary\r\nContent-Disposition: form-data; name=\"newfile\"\r\n\r\nabc\r\n--B0undary--\r\n", 400, {} },
        { "a form sent without a chosen file", std::nullopt, 0, HTTPServerFixture::multipartBody("B0undary", "", ""), 302, {} },
    };
    auto projects = userFolder("Projects");
    for (const auto& c : cases) {
        FileManagerController::setCurrentFileManagerDirectory(projects);
        // Cleared per case so each case's notifications are compared on their own.
        posted.clear();
        // failNext arms one failure for the next operation of that kind.
        if (c.failing)
            UploadTemporaryFile::failNext(*c.failing, c.error);
        auto response = requestOnce(server->port(), HTTPServerFixture::uploadRequest(server->port(), "B0undary", c.body, "/files"));
        ASSERT_TRUE(response) << c.label;
        EXPECT_EQ(response->status, c.status) << c.label;
        // The notifications are checked only after the loop has run.
        RunLoop::processEvents();
        EXPECT_EQ(posted, c.posted) << c.label;
        EXPECT_TRUE(projects->subelements().empty()) << c.label;
        EXPECT_EQ(FileSystem::listDirectory(projects->path()), std::vector<std::string> {}) << c.label;
        EXPECT_EQ(FileSystem::listDirectory(HTTPServer::uploadDirectory()), std::vector<std::string> {}) << c.label;
    }
}

// Checks that an upload is refused unless the Host names this server's own address and port and
// any Origin is that same page.
TEST_F(FileResourceTest, anUploadIsStoredOnlyFromThisServersOwnPage)
{
    auto body = HTTPServerFixture::multipartBody("B0undary", "a.txt", "data");
    // Builds a raw upload with the given Host value and any extra header lines placed before the
    // content headers.
    auto withHeaders = [&](const std::string& host, const std::string& extra) {
        return "POST /files HTTP/1.1\r\nHost: " + host + "\r\n" + extra
            + "Content-Type: multipart/form-data; boundary=B0undary\r\nContent-Length: " + std::to_string(body.size())
            + "\r\n\r\n" + body;
    };
    const std::string own = "127.0.0.1:" + std::to_string(server->port());
    struct Case {
        const char* label;
        std::string request;
        int status;
    };
    // A Host with another name or another port is a 400. A mismatched Origin, including the
    // literal "null", is a 403.
    const Case cases[] = {
        { "a rebound name", withHeaders("attacker.example:" + std::to_string(server->port()), ""), 400 },
        { "another port", withHeaders("127.0.0.1:1", ""), 400 },
        { "a form on another site", withHeaders(own, "Origin: http://attacker.example\r\n"), 403 },
        { "a sandboxed page", withHeaders(own, "Origin: null\r\n"), 403 },
    };
    for (const auto& c : cases) {
        auto response = requestOnce(server->port(), c.request);
        ASSERT_TRUE(response) << c.label;
        EXPECT_EQ(response->status, c.status) << c.label;
    }
    // The refused bodies left no temporary file.
    EXPECT_EQ(FileSystem::listDirectory(HTTPServer::uploadDirectory()), std::vector<std::string> {});
    // A text upload would land in the default Text folder, so that is where absence is checked.
    auto text = FileManager::getDefaultDirectoryForFileType(FileTypeText);
    ASSERT_TRUE(text);
    EXPECT_FALSE(lists(text, "a.txt"));

    // An Origin that matches this server's own address and port is accepted and stores the file.
    auto ownPage = requestOnce(server->port(), withHeaders(own, "Origin: http://" + own + "\r\n"));
    ASSERT_TRUE(ownPage);
    EXPECT_EQ(ownPage->status, 302);
    EXPECT_TRUE(lists(text, "a.txt"));
}

// Runs a whole browsing session, then checks that no folder or file name reached stderr.
TEST_F(FileResourceTest, theLogNamesNoVaultedItemWhileABrowserBrowses)
{
    auto trip = userFolder("Hidden Trip");
    fileIn(trip, "diary-secret.txt", "words");
    fileIn(trip, "beach-secret.jpg", "not really a picture");

    // gtest's internal capture collects everything written to stderr until GetCapturedStderr.
    testing::internal::CaptureStderr();
    ASSERT_EQ(request("GET", "/files/Hidden%20Trip")->status, 302);
    ASSERT_EQ(request("GET", "/files/diary-secret.txt")->status, 200);
    ASSERT_EQ(request("POST", "/files/beach-secret.jpg", "_method=save")->status, 200);
    ASSERT_EQ(request("GET", "/files/Go%20Up%20A%20Directory")->status, 302);
    // The second step up is a 404 because the first one already reached the root.
    ASSERT_EQ(request("GET", "/files/Go%20Up%20A%20Directory")->status, 404);
    // Opening the folder again is needed so the delete below finds the file.
    ASSERT_EQ(request("GET", "/files/Hidden%20Trip")->status, 302);
    ASSERT_EQ(request("POST", "/files/diary-secret.txt", "_method=delete")->status, 302);
    // The upload is no picture, so its thumbnail fails: that failure is logged without a name.
    ASSERT_EQ(upload("upload-secret.jpg", "no picture either")->status, 302);
    // Waits for the thumbnail queue to drain so that its failure log lands inside the capture.
    EXPECT_TRUE(RunLoop::runUntil([] { return ThumbnailQueue::pendingCount() == 0; }, 30));
    auto log = testing::internal::GetCapturedStderr();

    // "Going up" is checked too, so no line names the step up either.
    for (const char* name : { "Hidden Trip", "diary-secret", "beach-secret", "upload-secret", "Going up" })
        EXPECT_EQ(log.find(name), std::string::npos) << name << " in the log:\n" << log;
}

namespace {

// Two browser windows on two folders that hold files of the same name: "Urlaub 🏖️ 2026" (a user
// folder) and the fixed folder "Text", which the window that opened last, naming no folder,
// made the process-wide current folder.
class TwoPagesTest : public FileResourceTest {
protected:
    // encodedFolder is the folder path percent-encoded, as it appears after "?folder=". content is
    // the page's file text with CRLF and emoji, so the two pages' bodies differ.
    struct Page {
        const char* label;
        std::shared_ptr<Directory> folder;
        std::string encodedFolder;
        std::string content;
        std::string query() const { return "?folder=" + encodedFolder; }
    };

    // The fixed Text folder is made current last, to stand in for the window that named no folder.
    void SetUp() override
    {
        FileResourceTest::SetUp();
        urlaub = userFolder("Urlaub 🏖️ 2026");
        text = FileManager::getDefaultDirectoryForFileType(FileTypeText);
        ASSERT_TRUE(text);
        fileIn(urlaub, "emoji-crlf.txt", "Urlaub\r\n🏖️\r\n");
        fileIn(text, "emoji-crlf.txt", "Text\r\n📄\r\n");
        FileManagerController::setCurrentFileManagerDirectory(text);
    }

    // The encoded value is the percent-encoded UTF-8 form of the folder name above.
    Page pageA() const { return { "window A", urlaub, "Urlaub%20%F0%9F%8F%96%EF%B8%8F%202026", "Urlaub\r\n🏖️\r\n" }; }
    Page pageB() const { return { "window B", text, "Text", "Text\r\n📄\r\n" }; }

    std::shared_ptr<Directory> urlaub;
    std::shared_ptr<Directory> text;
};

}

// Checks that with ?folder= every action works on the named folder, whatever the current folder
// is.
TEST_F(TwoPagesTest, eachPageListsSavesDeletesAndUploadsInItsOwnFolder)
{
    for (const auto& page : { pageA(), pageB() }) {
        auto listing = request("GET", "/files" + page.query());
        ASSERT_TRUE(listing) << page.label;
        EXPECT_EQ(listing->status, 200) << page.label;
        // The listing echoes the requested folder, still encoded, in X-Folder.
        EXPECT_EQ(listing->header("x-folder"), page.encodedFolder) << page.label;
        // The body names the folder through Utils::localizeName, followed by " (".
        EXPECT_NE(listing->body.find("Currently in folder: " + Utils::localizeName(page.folder->name()) + " ("),
            std::string::npos) << page.label << ": " << listing->body;

        auto shown = request("GET", "/files/emoji-crlf.txt" + page.query());
        ASSERT_TRUE(shown) << page.label;
        EXPECT_EQ(shown->body, page.content) << page.label;
        auto saved = request("POST", "/files/emoji-crlf.txt" + page.query(), "_method=save");
        ASSERT_TRUE(saved) << page.label;
        EXPECT_EQ(saved->body, page.content) << page.label;
        EXPECT_TRUE(saved->hasHeader("content-disposition")) << page.label;
    }

    // A deletes first: only its own file goes, and it stays on its folder.
    auto deleted = request("POST", "/files/emoji-crlf.txt" + pageA().query(), "_method=delete");
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->status, 302);
    // The redirect keeps A's query, so the window stays on its own folder.
    EXPECT_EQ(deleted->header("location"), "/files" + pageA().query());
    EXPECT_FALSE(lists(urlaub, "emoji-crlf.txt"));
    EXPECT_FALSE(FileSystem::exists(FileSystem::join(urlaub->path(), "emoji-crlf.txt")));
    // B's file of the same name is untouched.
    EXPECT_EQ(FileSystem::readTextFile(FileSystem::join(text->path(), "emoji-crlf.txt")), pageB().content);

    for (const auto& page : { pageA(), pageB() }) {
        // With a folder named, the upload goes into that folder, even into Urlaub, which is not
        // the Text default.
        auto uploaded = upload("notes.txt", std::string("from ") + page.label, "/files" + page.query());
        ASSERT_TRUE(uploaded) << page.label;
        EXPECT_EQ(uploaded->status, 302) << page.label;
        EXPECT_EQ(uploaded->header("location"), "/files" + page.query()) << page.label;
        EXPECT_EQ(FileSystem::readTextFile(FileSystem::join(page.folder->path(), "notes.txt")),
            std::string("from ") + page.label) << page.label;
    }

    RunLoop::processEvents();
    // The deletion and both uploads are posted in order, each under the stored name.
    EXPECT_EQ(posted, (std::vector<std::string> { "FileDeleted:emoji-crlf.txt", "UploadingFinished:notes.txt",
                          "UploadingFinished:notes.txt" }));
    // The window that named no folder still finds the one it opened.
    EXPECT_EQ(current(), text);
    auto unnamed = request("GET", "/files");
    ASSERT_TRUE(unnamed);
    // Without a query, X-Folder reports the current folder.
    EXPECT_EQ(unnamed->header("x-folder"), "Text");
}

// Checks that opening and going up with ?folder= only set the redirect's folder and never the
// current folder.
TEST_F(TwoPagesTest, openingAndGoingUpMoveOnlyThePageThatAsked)
{
    // Gives Pictures a subfolder so the path "Pictures/Holiday" can be built.
    auto holiday = FileManager::createSubdirectoryForDirectory(pictures(), "Holiday");
    struct Case {
        const char* label;
        const char* target;
        const char* location;
    };
    // An empty folder value means the top. Locations join folder names with "/", e.g.
    // "Pictures/Holiday" up to "Pictures".
    const Case cases[] = {
        { "a fixed folder by its display name", "/files/Pictures?folder=", "/files?folder=Pictures" },
        { "a subfolder", "/files/Holiday?folder=Pictures", "/files?folder=Pictures/Holiday" },
        { "up one folder", "/files/Go%20Up%20A%20Directory?folder=Pictures/Holiday", "/files?folder=Pictures" },
        { "up to the top", "/files/Go%20Up%20A%20Directory?folder=Urlaub%20%F0%9F%8F%96%EF%B8%8F%202026", "/files?folder=" },
    };
    for (const auto& c : cases) {
        auto response = request("GET", c.target);
        ASSERT_TRUE(response) << c.label;
        EXPECT_EQ(response->status, 302) << c.label;
        EXPECT_EQ(response->header("location"), c.location) << c.label;
        // Current stays Text through every case.
        EXPECT_EQ(current(), text) << c.label;
    }
    // Going up from the top is a 404 here too.
    auto upFromTheTop = request("GET", "/files/Go%20Up%20A%20Directory?folder=");
    ASSERT_TRUE(upFromTheTop);
    EXPECT_EQ(upFromTheTop->status, 404);

    // A window that names no folder goes on as before.
    auto opened = request("GET", "/files/Go%20Up%20A%20Directory");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->header("location"), "/");
    EXPECT_EQ(current(), root);
}

// Checks that a folder which is gone or unreadable gets a 410 for every action, including uploads,
// and changes nothing.
TEST_F(TwoPagesTest, aPageWhoseFolderIsGoneChangesNothingAndIsToldSo)
{
    auto trip = userFolder("Trip");
    // After the rename, "Trip" no longer names any folder.
    ASSERT_TRUE(FileManager::renameEntity(trip, "Reise"));
    ASSERT_TRUE(FileManager::deleteEntity(urlaub));
    // A disk snapshot of Text, compared at the end.
    auto textOnDisk = FileSystem::listDirectory(text->path());
    // Besides the deleted and renamed folders, the list includes "Text/..", "..", "Text//" and a
    // value that does not decode; none of them is taken as Text or the top.
    const char* folders[] = { "Urlaub%20%F0%9F%8F%96%EF%B8%8F%202026", "Trip", "Text/..", "..", "Text//", "%E9" };
    struct Action {
        const char* label;
        const char* method;
        const char* path;
        const char* form;
    };
    const Action actions[] = {
        { "list", "GET", "/files", "" },
        { "show", "GET", "/files/emoji-crlf.txt", "" },
        { "save", "POST", "/files/emoji-crlf.txt", "_method=save" },
        { "delete", "POST", "/files/emoji-crlf.txt", "_method=delete" },
        { "delete a name that does not decode", "POST", "/files/%E9", "_method=delete" },
        { "open a folder", "GET", "/files/Pictures", "" },
        { "go up", "GET", "/files/Go%20Up%20A%20Directory", "" },
    };
    for (const char* folder : folders) {
        std::string query = std::string("?folder=") + folder;
        for (const auto& action : actions) {
            // Each action runs against each folder value, so a wrong folder can never fall back to
            // the current folder.
            auto response = request(action.method, action.path + query, action.form);
            ASSERT_TRUE(response) << folder << ": " << action.label;
            EXPECT_EQ(response->status, 410) << folder << ": " << action.label;
            EXPECT_NE(response->body.find("no longer in the vault"), std::string::npos) << folder << ": " << action.label;
        }
        auto uploaded = upload("emoji-crlf.txt", "overwrites nothing", "/files" + query);
        ASSERT_TRUE(uploaded) << folder;
        EXPECT_EQ(uploaded->status, 410) << folder;
    }

    // Both the tree and the disk match what they were before the loop.
    EXPECT_EQ(namesOf(text), std::vector<std::string> { "emoji-crlf.txt" });
    EXPECT_EQ(FileSystem::listDirectory(text->path()), textOnDisk);
    EXPECT_EQ(FileSystem::readTextFile(FileSystem::join(text->path(), "emoji-crlf.txt")), pageB().content);
    EXPECT_EQ(FileSystem::listDirectory(HTTPServer::uploadDirectory()), std::vector<std::string> {});
    EXPECT_EQ(current(), text);
    RunLoop::processEvents();
    // The screen's status line hears of each upload that was not stored, and of no deletion.
    EXPECT_EQ(posted, std::vector<std::string>(std::size(folders), "UploadingFailed:emoji-crlf.txt"));
}
