#include "FileManagerController.h"

#include "FileResource.h"
#include "HTTPServer.h"

#include "Classes/Common/DataModel/Directory.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace {
std::weak_ptr<Directory> g_currentFileManagerDirectory;
}

std::shared_ptr<Directory> FileManagerController::getCurrentFileManagerDirectory()
{
    return g_currentFileManagerDirectory.lock();
}

void FileManagerController::setCurrentFileManagerDirectory(const std::shared_ptr<Directory>& directory)
{
    g_currentFileManagerDirectory = directory;
}

std::shared_ptr<HTTPServer> FileManagerController::createServer(uint16_t port)
{
    std::string documentRoot = Paths::resourcePath("FileManager");
    logFormat("%@", documentRoot);
    auto server = HTTPServer::create();
    server->setType("_http._tcp.");
    server->setPort(port);
    server->setName(localizedString("Quelvarin"));
    server->setDocumentRoot(documentRoot);
    server->setResourceClass(FileResource::resourceClass());
    return server;
}
