/*
 * Drives the HTTP server's multipart upload path end to end through HTTPServerFixture. A client
 * posts a body, and the connection reads it in chunks and reports progress. It streams the file
 * part into a temporary file in the upload directory and syncs it. Only then does it dispatch the
 * request whose params, file path and stored content the tests inspect. The fixture's progress,
 * started, uploads and died vectors persist between cases, so loops clear them first.
 */
#include "HTTPServerFixture.h"

#include "FileManagerControllers/HTTPFileManager/UploadTemporaryFile.h"

#include "platform/core/RunLoop.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Content that makes the whole multipart body exactly `bodyLength` bytes long.
std::string contentForBodyLength(const std::string& boundary, size_t bodyLength)
{
    // framing is the body length with empty content, so each added byte lengthens the body by one.
    // The loop stops when framing plus content reaches bodyLength, and a bodyLength at or below
    // framing gives empty content.
    size_t framing = HTTPServerFixture::multipartBody(boundary, "f.bin", "").size();
    std::string content;
    for (size_t i = 0; i + framing < bodyLength; ++i)
        content += char('a' + i % 26);
    return content;
}

}

class HTTPUploadTest : public HTTPServerFixture {
protected:
    // Sends one upload on a fresh connection to the fixture's port and returns the parsed
    // response, or nothing when none was read.
    std::optional<ParsedHTTPResponse> upload(const std::string& body, const std::string& boundary = "XyZzy")
    {
        return requestOnce(port(), uploadRequest(boundary, body));
    }
};

// Progress is reported before each chunk as bytes read over body length, then once more at the
// end. The rows imply 8190-byte chunks: 20000 bytes are read at offsets 0, 8190 and 16380, giving
// 0, 8190/20000 = 0.4095, 16380/20000 = 0.819, then 1. 8190 bytes fit one chunk, and 8191 add a
// read at 8190/8191 = 0.999878.
TEST_F(HTTPUploadTest, bodiesAreReadInChunksWithProgressBeforeEach)
{
    struct Case {
        const char* name;
        size_t bodyLength;
        std::vector<std::string> progress;
    };
    const Case cases[] = {
        { "three chunks", 20000, { "0.000000", "0.409500", "0.819000", "1.000000" } },
        { "exactly one chunk", 8190, { "0.000000", "1.000000" } },
        { "one byte more", 8191, { "0.000000", "0.999878", "1.000000" } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        progress.clear();
        started.clear();
        uploads.clear();
        std::string content = contentForBodyLength("XyZzy", c.bodyLength);
        std::string body = multipartBody("XyZzy", "f.bin", content);
        // Guards the case itself: if the framing estimate were off, the expected fractions would
        // not belong to this body.
        ASSERT_EQ(body.size(), c.bodyLength);
        auto response = upload(body);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 302);
        EXPECT_EQ(response->header("location"), "/");
        EXPECT_EQ(progress, c.progress);
        EXPECT_EQ(started, std::vector<std::string> { "f.bin" });
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].params.at("newfile"), "f.bin");
        EXPECT_EQ(uploads[0].params.at("mimeType"), "application/octet-stream");
        ASSERT_TRUE(uploads[0].uploadedFilePath);
        EXPECT_TRUE(uploads[0].storedContent == content);
        // The temporary file lies directly in the server's upload directory, whatever name was
        // sent.
        EXPECT_EQ(fs::path(*uploads[0].uploadedFilePath).parent_path(), fs::path(HTTPServer::uploadDirectory()));
    }
}

TEST_F(HTTPUploadTest, aLargeUploadIsStoredWholeWithProgressInScreenSizedSteps)
{
    // Many write buffers, written while the rest arrives, and far more chunks than steps.
    std::string content(9 * UploadTemporaryFile::kWriteBufferSize + 12345, '\0');
    // The pattern varies with position and every 4096 bytes, so a dropped, doubled or reordered
    // write buffer changes the stored bytes.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char('a' + (i * 7 + i / 4096) % 26);
    auto response = upload(multipartBody("XyZzy", "big.bin", content));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 302);
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_TRUE(uploads[0].uploadedFilePath);
    EXPECT_TRUE(uploads[0].storedContent == content) << "stored " << uploads[0].storedContent.size() << " bytes";

    size_t chunks = content.size() / HTTPConnection::kBodyChunkLength;
    // Progress is throttled to steps of kProgressStep, so there is at most one report per step
    // plus the leading 0 and the closing 1, however many chunks the body takes; chunks only labels
    // a failure.
    EXPECT_LE(progress.size(), size_t(1 / HTTPConnection::kProgressStep) + 2) << "for " << chunks << " chunks";
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), "0.000000");
    EXPECT_EQ(progress.back(), "1.000000");
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_LT(std::stod(progress[i - 1]), std::stod(progress[i]));
}

TEST_F(HTTPUploadTest, closingDelimiterSplitAtEveryOffsetAcrossAChunkBoundary)
{
    // The first chunk holds the part header and the content's start; the delimiter
    // "\r\n--XyZzy" then begins at every offset around the end of that chunk.
    const std::string boundary = "XyZzy";
    // headerLength counts the part header through its blank line; delimiterLength is "\r\n--" plus
    // the boundary, 9 bytes here.
    const size_t headerLength = multipartBody(boundary, "f.bin", "").find("\r\n\r\n") + 4;
    const size_t delimiterLength = boundary.size() + 4;
    for (size_t shift = 0; shift <= delimiterLength + 1; ++shift) {
        SCOPED_TRACE(shift);
        uploads.clear();
        // At shift 0 the closing delimiter ends exactly at byte 8190, the end of the first chunk.
        // Each shift moves it one byte later, so it straddles the chunk end at every split, starts
        // the second chunk at shift 9 and lies one byte into it at 10.
        size_t contentLength = 8190 - headerLength - delimiterLength + shift;
        std::string content(contentLength, 'c');
        // A carriage return just before the delimiter's own "\r\n" looks like a delimiter's start,
        // so it must be kept as content even at a chunk's end.
        content[contentLength - 1] = '\r';
        auto response = upload(multipartBody(boundary, "f.bin", content));
        ASSERT_TRUE(response);
        ASSERT_EQ(uploads.size(), 1u);
        ASSERT_TRUE(uploads[0].uploadedFilePath);
        EXPECT_TRUE(uploads[0].storedContent == content) << "stored " << uploads[0].storedContent.size() << " bytes";
    }
}

// Each malformed body is still dispatched with status 302 but gets no file path. No case leaves a
// file in the upload folder or a tmpfilename parameter. A second part is ignored while the first
// is still stored.
TEST_F(HTTPUploadTest, onlyAWholeUploadIsStored)
{
    const std::string boundary = "XyZzy";
    std::string good = multipartBody(boundary, "a.txt", "hello");
    struct Case {
        const char* name;
        std::string body;
        bool stored;
    };
    const Case cases[] = {
        { "whole upload", good, true },
        { "no opening boundary", good.substr(2), false },
        { "part header not within the first chunk", "--XyZzy\r\nContent-Disposition: form-data; name=\"newfile\"; filename=\"a\"\r\nX-Pad: "
                + std::string(9000, 'p') + "\r\n\r\nhello\r\n--XyZzy--\r\n", false },
        { "no file name", "--XyZzy\r\nContent-Disposition: form-data; name=\"newfile\"\r\n\r\nhello\r\n--XyZzy--\r\n", false },
        { "closing delimiter never comes", good.substr(0, good.find("\r\n--XyZzy--")), false },
        { "second part is ignored", "--XyZzy\r\nContent-Disposition: form-data; name=\"newfile\"; filename=\"a.txt\"\r\n\r\nhello\r\n--XyZzy\r\n"
                "Content-Disposition: form-data; name=\"other\"; filename=\"b.txt\"\r\n\r\nsecond\r\n--XyZzy--\r\n", true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        uploads.clear();
        auto response = upload(c.body);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 302) << "the request is still dispatched";
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].uploadedFilePath.has_value(), c.stored);
        if (c.stored) {
            EXPECT_EQ(uploads[0].storedContent, "hello");
        }
        EXPECT_EQ(uploads[0].params.count("tmpfilename"), 0u);
        EXPECT_TRUE(uploadFolderEntries().empty()) << "no temporary file is left behind";
    }
}

TEST_F(HTTPUploadTest, noBodyParameterCanNameTheTemporaryFile)
{
    // A form (or a multipart field) naming a file must not make the vault take or delete it.
    std::string form = "tmpfilename=/etc/passwd&newfile=x.jpg&mimeType=a&_Method=DELETE&odd";
    // A url-encoded form, not multipart: the dispatched keys are lowercased, tmpfilename and the
    // bare "odd" field are dropped, and no file path is set.
    auto response = requestOnce(port(), "POST /files/upload HTTP/1.1\r\n" + hostField() + "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form);
    ASSERT_TRUE(response);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].params, (HTTPConnection::Parameters { { "_method", "DELETE" }, { "mimetype", "a" }, { "newfile", "x.jpg" } }));
    EXPECT_FALSE(uploads[0].uploadedFilePath);

    uploads.clear();
    // A path as sent file name and tmpfilename passed to multipartBody still yield a file in the
    // upload directory and no tmpfilename parameter.
    response = upload(multipartBody("XyZzy", "/etc/passwd", "x", "tmpfilename"));
    ASSERT_TRUE(response);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].params.count("tmpfilename"), 0u);
    ASSERT_TRUE(uploads[0].uploadedFilePath);
    EXPECT_EQ(fs::path(*uploads[0].uploadedFilePath).parent_path(), fs::path(HTTPServer::uploadDirectory()));
}

TEST_F(HTTPUploadTest, temporaryFilesNeverOutliveTheirConnection)
{
    // moveUploads is cleared for this upload, and the file must be gone once every connection has
    // closed.
    moveUploads = false;
    auto response = upload(multipartBody("XyZzy", "kept.txt", "data"));
    ASSERT_TRUE(response);
    ASSERT_TRUE(uploads.at(0).uploadedFilePath);
    ASSERT_TRUE(RunLoop::runUntil([&] { return server->numberOfHTTPConnections() == 0; }));
    EXPECT_FALSE(fs::exists(*uploads[0].uploadedFilePath)) << "an upload nobody took goes with its connection";

    // A client that leaves in the middle of the body.
    died.clear();
    LoopbackClient client(port());
    std::string body = multipartBody("XyZzy", "cut.txt", std::string(30000, 'x'));
    std::string request = uploadRequest("XyZzy", body);
    // Holding back the last 12000 bytes leaves the body unfinished. Three progress reports mean
    // reads past the first chunk have happened and the temporary file exists.
    ASSERT_TRUE(client.send(request.substr(0, request.size() - 12000)));
    ASSERT_TRUE(RunLoop::runUntil([&] { return !started.empty() && progress.size() >= 3; }));
    EXPECT_EQ(uploadFolderEntries().size(), 1u);
    client.close();
    ASSERT_TRUE(RunLoop::runUntil([&] { return !died.empty(); }));
    // died records the connection that closed mid-body: fewer bytes read than declared, with the
    // part header already parsed.
    EXPECT_LT(died.back().bodyReadCount, died.back().bodyLength);
    EXPECT_EQ(died.back().params.at("newfile"), "cut.txt");
    EXPECT_TRUE(uploadFolderEntries().empty());
}

TEST_F(HTTPUploadTest, theFinalSyncWaitsOffTheMainThreadAndTheRequestAfterIt)
{
    writeFile("a.txt", "other client");
    // After holdNextSync the upload stops at its final sync: isSyncHeld turns true and nothing is
    // dispatched until releaseHeldSync.
    UploadTemporaryFile::holdNextSync();
    LoopbackClient uploader(port());
    ASSERT_TRUE(uploader.send(uploadRequest("XyZzy", multipartBody("XyZzy", "f.bin", "synced"))));
    ASSERT_TRUE(RunLoop::runUntil([] { return UploadTemporaryFile::isSyncHeld(); }));

    // A disk that takes its time with the sync holds no other client.
    auto other = requestOnce(port(), get("/a.txt"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->body, "other client");
    // While the sync waits, every body byte has been read and a second client's GET is answered,
    // yet no upload is dispatched.
    EXPECT_TRUE(uploads.empty()) << "an upload is not handed on before it is on disk";
    EXPECT_EQ(progress.back(), "1.000000");

    UploadTemporaryFile::releaseHeldSync();
    auto response = uploader.readResponse();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 302);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].storedContent, "synced");
}

TEST_F(HTTPUploadTest, aServerStoppedDuringTheFinalSyncLeavesNoFile)
{
    UploadTemporaryFile::holdNextSync();
    LoopbackClient uploader(port());
    ASSERT_TRUE(uploader.send(uploadRequest("XyZzy", multipartBody("XyZzy", "gone.bin", "data"))));
    ASSERT_TRUE(RunLoop::runUntil([] { return UploadTemporaryFile::isSyncHeld(); }));
    EXPECT_EQ(uploadFolderEntries().size(), 1u);

    // stop removes the held upload's temporary file at once. Releasing the sync afterward must
    // neither dispatch it nor bring the file back, and the client sees its connection closed.
    server->stop();
    EXPECT_TRUE(uploadFolderEntries().empty()) << "removed while its sync still runs";
    UploadTemporaryFile::releaseHeldSync();
    EXPECT_TRUE(uploader.waitForClose());
    EXPECT_TRUE(uploads.empty()) << "an upload of a stopped server is never handed on";
    EXPECT_TRUE(uploadFolderEntries().empty());
}

TEST_F(HTTPUploadTest, startEmptiesTheUploadFolder)
{
    server->stop();
    // A file placed in the upload directory while the server is down must be gone after start.
    std::ofstream(HTTPServer::uploadDirectory() + "/stale") << "left by a crash";
    ASSERT_TRUE(server->start());
    EXPECT_TRUE(uploadFolderEntries().empty());
}
