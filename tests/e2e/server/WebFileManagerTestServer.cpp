// The web file manager over a fresh vault, for the browser test:
//
//   web_file_manager_test_server <home folder>
//
// Seeds the vault with Pictures/Holiday/beach.jpg, a text file whose name holds quotes and
// markup, and a file "emoji-crlf.txt" of different content in each of "Text" and the user
// folder "Urlaub 🏖️ 2026" (for two windows on two folders), serves the Wi-Fi transfer page
// and /files on 127.0.0.1 on a free port, prints
// "listening on 127.0.0.1:<port>" and runs until its standard input closes. The line "disk-full"
// on its standard input makes the next write of an upload fail as a full disk would.

#include "Classes/Common/FileManager.h"
#include "Classes/FileManagerControllers/HTTPFileManager/FileManagerController.h"
#include "Classes/FileManagerControllers/HTTPFileManager/HTTPServer.h"
#include "Classes/FileManagerControllers/HTTPFileManager/UploadTemporaryFile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

namespace {

Value::Data jpegBytes()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(240, 170, 60));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return Value::Data(bytes.begin(), bytes.end());
}

bool seedVault()
{
    std::string vault = FileManager::rootDirectoryPath();
    return FileSystem::createDirectory(vault + "/Pictures/Holiday") && FileSystem::createDirectory(vault + "/Text")
        && FileSystem::writeAtomically(vault + "/Pictures/Holiday/beach.jpg", jpegBytes())
        && FileSystem::writeAtomically(vault + "/Text/<img src=x onerror=\"document.title='injected'\"> it's.txt",
            std::string("plain words"))
        && FileSystem::createDirectory(vault + "/Urlaub 🏖️ 2026")
        && FileSystem::writeAtomically(vault + "/Urlaub 🏖️ 2026/emoji-crlf.txt", std::string("Urlaub\r\n🏖️ am Meer\r\n"))
        && FileSystem::writeAtomically(vault + "/Text/emoji-crlf.txt", std::string("Text\r\n📄 im Ordner Text\r\n"));
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <home folder>\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    Paths::setHomeDirectory(argv[1]);
    if (!seedVault() || !FileManager::getRootDirectory()) {
        std::fprintf(stderr, "cannot make the vault in %s\n", argv[1]);
        return 1;
    }
    FileManagerController::setCurrentFileManagerDirectory(FileManager::getRootDirectory());

    // The screen's server, kept to this machine and off Bonjour.
    auto server = FileManagerController::createServer(0);
    server->setType({});
    server->setInterfaceAddress("127.0.0.1");
    std::string error;
    if (!server->start(&error)) {
        std::fprintf(stderr, "cannot start the server: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening on 127.0.0.1:%u\n", unsigned(server->port()));
    std::fflush(stdout);

    std::thread([] {
        char line[256];
        while (std::fgets(line, sizeof(line), stdin)) {
            if (std::string(line) == "disk-full\n") {
                dispatchSyncMain([] { UploadTemporaryFile::failNext(UploadTemporaryFile::Operation::Write, ENOSPC); });
                std::printf("done disk-full\n");
                std::fflush(stdout);
            }
        }
        dispatchAsyncMain([] { QCoreApplication::quit(); });
    }).detach();
    int result = application.exec();
    server->stop();
    return result;
}
