#include "Classes/Common/FileImporting/FileImportHelper.h"

#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/MainThread.h"
#include "Classes/Common/Utils.h"

#include "platform/core/FileSystem.h"
#include "platform/ui/Application.h"

#include <algorithm>
#include <cctype>

void FileImportHelper::reportImportDidFinished()
{
    if (auto delegate = m_delegate.lock())
        delegate->importDidFinished();
}

bool FileImportHelper::disableIdleTimer()
{
    return onMainThread([] {
        bool wasDisabled = Application::shared().isIdleTimerDisabled();
        Application::shared().setIdleTimerDisabled(true);
        return wasDisabled;
    });
}

void FileImportHelper::restoreIdleTimer(bool wasDisabled)
{
    onMainThread([wasDisabled] { Application::shared().setIdleTimerDisabled(wasDisabled); });
}

std::string FileImportHelper::lowercasedExtension(const std::string& path)
{
    std::string extension = FileSystem::pathExtension(path);
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

std::string FileImportHelper::generateFileName(int type, const std::string& extension, const std::shared_ptr<Directory>& folder)
{
    std::string name = onMainThread([&] { return Utils::generateNameForFileType(type, folder); });
    return extension.empty() ? name : name + "." + extension;
}

std::shared_ptr<File> FileImportHelper::importData(const Value::Data& bytes, int type, const std::string& extension,
    const std::shared_ptr<Directory>& folder)
{
    auto file = FileManager::writeData(bytes, folder, generateFileName(type, extension, folder));
    if (!file)
        return nullptr;
    file->setType(type);
    listFile(file, folder);
    FileManager::createThumbnailsForFile(file);
    return file;
}

void FileImportHelper::listFile(const std::shared_ptr<File>& file, const std::shared_ptr<Directory>& folder)
{
    onMainThread([&] {
        file->setParentDirectory(folder);
        folder->subelements().push_back(file);
    });
}

void FileImportHelper::unlistFile(const std::shared_ptr<File>& file, const std::shared_ptr<Directory>& folder)
{
    onMainThread([&] {
        auto& children = folder->subelements();
        std::erase(children, std::static_pointer_cast<BaseEntity>(file));
    });
}
