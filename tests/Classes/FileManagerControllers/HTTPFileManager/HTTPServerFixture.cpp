#include "HTTPServerFixture.h"

#include "FileManagerControllers/HTTPFileManager/HTTPFileResponse.h"
#include "FileManagerControllers/HTTPFileManager/UploadTemporaryFile.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HTTPMessage.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// Drops the query: "/files/list?a=b" becomes "/files/list". Without a '?', find returns npos and
// substr keeps the whole URL.
std::string pathOf(const HTTPMessage& request)
{
    auto url = request.url();
    return url.substr(0, url.find('?'));
}

class TestResource : public HTTPResource {
public:
    TestResource(std::shared_ptr<HTTPConnection> connection, HTTPServerFixture* fixture, std::vector<RecordedUpload>* uploads,
        bool moveUploads, std::string vaultFolder, std::atomic<bool>* releaseLater)
        : m_connection(connection)
        , m_uploads(uploads)
        , m_moveUploads(moveUploads)
        , m_vaultFolder(std::move(vaultFolder))
        , m_releaseLater(releaseLater)
    {
        (void)fixture;
    }

    void handleRequest() override
    {
        // Locking keeps the connection alive for this call; the "/files/later" branch copies the
        // shared pointer into its task to keep it alive longer.
        auto connection = m_connection.lock();
        auto path = pathOf(*connection->request());
        if (path == "/files/list") {
            std::string text;
            // Formats each parameter as "key=value;", so a form body "a=b" comes back as "a=b;".
            for (auto& [key, value] : connection->params())
                text += key + "=" + value + ";";
            connection->sendString(text);
        } else if (path == "/files/upload") {
            RecordedUpload upload { connection->params(), connection->uploadedFilePath(), {} };
            if (upload.uploadedFilePath) {
                // The content is read before the rename, so storedContent holds the bytes the
                // server wrote, even when the file is moved away.
                upload.storedContent = readWhole(*upload.uploadedFilePath);
                if (m_moveUploads)
                    fs::rename(*upload.uploadedFilePath, m_vaultFolder + "/" + std::to_string(m_uploads->size()));
            }
            m_uploads->push_back(std::move(upload));
            connection->redirectoTo("/");
        } else if (path == "/files/missing") {
            connection->handleResourceNotFound();
        } else if (path == "/files/shrinking") {
            // The response is built while the file still has 100000 bytes, and then the file is
            // cut to 1000. The length it announces is therefore more than the file can deliver.
            std::string file = m_vaultFolder + "/shrinking";
            std::ofstream(file) << std::string(100000, 's');
            auto response = std::make_shared<HTTPFileResponse>(file);
            fs::resize_file(file, 1000);
            connection->handleResponse(response, "GET");
        } else if (path == "/files/later") {
            // Like the web file manager: the work runs on a thread of its own, which holds the
            // connection until it hands its reply to the main thread.
            auto* releaseLater = m_releaseLater;
            // The task spins until releaseLater is set, either by a test or by TearDown, while
            // holding its own copy of the connection.
            dispatchBackground([connection, releaseLater] {
                while (!*releaseLater)
                    std::this_thread::yield();
                auto params = connection->params();
                dispatchAsyncMain([connection] { connection->redirectoTo("/"); });
            });
        } else {
            // Every other "/files/" path gets the request's own method reported as unknown; the
            // tests see 405, even for HEAD.
            connection->handleUnknownMethod(connection->request()->method());
        }
    }

private:
    std::weak_ptr<HTTPConnection> m_connection;
    // Points into the fixture's vectors and flag; they are valid only while the fixture lives.
    std::vector<RecordedUpload>* m_uploads;
    bool m_moveUploads;
    std::string m_vaultFolder;
    std::atomic<bool>* m_releaseLater;
};

}

void HTTPServerFixture::SetUp()
{
    ASSERT_TRUE(folder.isValid());
    // The home directory is moved into the temporary folder, so paths derived from it stay inside
    // the test's folder.
    Paths::setHomeDirectory(folder.filePath("home").toStdString());
    m_root = folder.filePath("FileManager").toStdString();
    fs::create_directories(m_root);
    fs::create_directories(folder.filePath("vault").toStdString());
    m_progressObserver = NotificationCenter::defaultCenter().addObserver("UploadingProgress", [this](const Notification& n) {
        // The cast assumes these notices carry a std::string as their object.
        progress.push_back(*std::static_pointer_cast<std::string>(n.object));
    });
    m_startedObserver = NotificationCenter::defaultCenter().addObserver("UploadingStarted", [this](const Notification& n) {
        started.push_back(*std::static_pointer_cast<std::string>(n.object));
    });
    m_diedObserver = NotificationCenter::defaultCenter().addObserver("HTTPConnectionDidDie", [this](const Notification& n) {
        auto connection = std::static_pointer_cast<HTTPConnection>(n.object);
        // The byte counts and parameters are copied while the notice is delivered, when the dying
        // connection can still answer them.
        died.push_back({ connection, connection->bodyReadCount(), connection->bodyLength(), connection->params() });
    });

    server = HTTPServer::create();
    server->setInterfaceAddress("127.0.0.1");
    server->setDocumentRoot(m_root);
    std::string vault = folder.filePath("vault").toStdString();
    server->setResourceClass({
        [](const HTTPMessage& request) { return pathOf(request).starts_with("/files/"); },
        [this, vault](const std::shared_ptr<HTTPConnection>& connection) {
            // moveUploads is copied each time the factory runs, so a test must set it before the
            // request arrives.
            return std::make_shared<TestResource>(connection, this, &uploads, moveUploads, vault, &releaseLater);
        },
    });
    std::string error;
    ASSERT_TRUE(server->start(&error)) << error;
    ASSERT_NE(server->port(), 0);
}

void HTTPServerFixture::TearDown()
{
    // Must come before stop, or a "/files/later" thread would spin forever on the flag.
    releaseLater = true;
    UploadTemporaryFile::releaseHeldSync();
    if (server)
        server->stop();
    server.reset();
    // Let handler threads and queued replies finish before the fixture goes.
    RunLoop::runUntil([] { return false; }, 0.02);
    // Tests that switched to the manual clock get the real clock back here.
    if (Clock::isManual())
        Clock::useRealClock();
}

std::string HTTPServerFixture::writeFile(const std::string& relativePath, const std::string& contents) const
{
    auto path = fs::path(m_root) / relativePath;
    // Missing parent folders are created, so "sub/index.html" works on an empty root.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
    return path.string();
}

std::vector<std::string> HTTPServerFixture::uploadFolderEntries() const
{
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload makes a missing upload folder give an empty list instead of
    // throwing.
    for (auto& entry : fs::directory_iterator(HTTPServer::uploadDirectory(), error))
        names.push_back(entry.path().filename().string());
    return names;
}

std::string HTTPServerFixture::multipartBody(const std::string& boundary, const std::string& fileName,
    const std::string& content, const std::string& fieldName)
{
    // With boundary "B" it yields "--B\r\nContent-Disposition: …\r\n\r\n<content>\r\n--B--\r\n",
    // which is one part closed by the final delimiter.
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + fieldName + "\"; filename=\"" + fileName
        + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n--" + boundary + "--\r\n";
}

std::string HTTPServerFixture::uploadRequest(uint16_t port, const std::string& boundary, const std::string& body, const std::string& path)
{
    // Content-Length is taken from body.size(), so the header always matches the body that is
    // passed in.
    return "POST " + path + " HTTP/1.1\r\n" + ::hostField(port) + "Content-Type: multipart/form-data; boundary=" + boundary
        + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}
