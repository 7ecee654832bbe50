// The embedded web server as a stand-alone program, for the benchmark script: serves a folder
// on 127.0.0.1 and takes multipart uploads to "/files" into another folder, the way the web
// file manager does (a handler thread moves the finished upload, then the reply goes back to
// the main thread). Prints "port N" once it listens.
//
//   http_serve DOCUMENT_ROOT UPLOAD_DESTINATION

#include "FileManagerControllers/HTTPFileManager/HTTPConnection.h"
#include "FileManagerControllers/HTTPFileManager/HTTPServer.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HTTPMessage.h"

#include <QCoreApplication>
#include <atomic>
#include <cstdio>
#include <filesystem>

namespace {

class UploadResource : public HTTPResource {
public:
    UploadResource(std::shared_ptr<HTTPConnection> connection, std::string destination)
        : m_connection(std::move(connection))
        , m_destination(std::move(destination))
    {
    }

    void handleRequest() override
    {
        auto connection = std::move(m_connection);
        auto destination = m_destination;
        dispatchBackground([connection, destination] {
            static std::atomic<int> counter { 0 };
            if (auto path = connection->uploadedFilePath()) {
                std::error_code error;
                std::filesystem::rename(*path, destination + "/upload-" + std::to_string(counter++), error);
            }
            dispatchAsyncMain([connection] { connection->redirectoTo("/"); });
        });
    }

private:
    std::shared_ptr<HTTPConnection> m_connection;
    std::string m_destination;
};

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DOCUMENT_ROOT UPLOAD_DESTINATION\n", argv[0]);
        return 2;
    }
    std::string destination = argv[2];
    auto server = HTTPServer::create();
    server->setInterfaceAddress("127.0.0.1");
    server->setDocumentRoot(argv[1]);
    server->setResourceClass({
        [](const HTTPMessage& request) { return request.url().starts_with("/files"); },
        [destination](const std::shared_ptr<HTTPConnection>& connection) {
            return std::make_shared<UploadResource>(connection, destination);
        },
    });
    std::string error;
    if (!server->start(&error))
        return 1;
    std::printf("port %u\n", unsigned(server->port()));
    std::fflush(stdout);
    return app.exec();
}
