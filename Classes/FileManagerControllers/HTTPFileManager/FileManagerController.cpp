#include "FileManagerController.h"

#include "Classes/Common/DataModel/Directory.h"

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
