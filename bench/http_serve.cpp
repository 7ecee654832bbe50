// The embedded web server as a stand-alone program, for the benchmark script: the Wi-Fi
// transfer's own server (the web file manager under "/files", static files from a folder) on
// 127.0.0.1, over a vault in HOME whose folder "Bench" holds a copy of DOCUMENT_ROOT/small.bin
// and is the web file manager's current folder, so "/files/small.bin" and uploads to "/files"
// take the real path through the vault. Prints "port N" once it listens. With --wifi it listens
// where the Wi-Fi transfer screen's server does (the Wi-Fi interface's own address, see
// QUELVARIN_WIFI_INTERFACE) instead of on 127.0.0.1.
//
//   http_serve DOCUMENT_ROOT HOME [--wifi]

#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/FileManager.h"
#include "FileManagerControllers/HTTPFileManager/FileManagerController.h"
#include "FileManagerControllers/HTTPFileManager/FileResource.h"
#include "FileManagerControllers/HTTPFileManager/HTTPServer.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bool wifi = argc == 4 && std::string(argv[3]) == "--wifi";
    if (argc != 3 && !wifi) {
        std::fprintf(stderr, "usage: %s DOCUMENT_ROOT HOME [--wifi]\n", argv[0]);
        return 2;
    }
    std::string documentRoot = argv[1];
    Paths::setHomeDirectory(argv[2]);
    auto bench = FileManager::rootDirectoryPath() + "/Bench";
    auto small = FileSystem::readFile(documentRoot + "/small.bin");
    if (!small || !FileSystem::createDirectory(bench) || !FileSystem::writeAtomically(bench + "/small.bin", *small)) {
        std::fprintf(stderr, "cannot make the vault in %s\n", argv[2]);
        return 1;
    }
    auto root = FileManager::getRootDirectory();
    FileManagerController::setCurrentFileManagerDirectory(root ? root->getSubdirectoryWithName("Bench") : nullptr);

    auto server = HTTPServer::create();
    if (!wifi)
        server->setInterfaceAddress("127.0.0.1");
    server->setDocumentRoot(documentRoot);
    server->setResourceClass(FileResource::resourceClass());
    std::string error;
    if (!server->start(&error)) {
        std::fprintf(stderr, "cannot start the server: %s\n", error.c_str());
        return 1;
    }
    std::printf("port %u\naddress %s\n", unsigned(server->port()), server->listeningAddress().c_str());
    std::fflush(stdout);
    return app.exec();
}
