/*
 * Shared steps for the importers. Every step that reads or changes the folder tree goes through
 * onMainThread, so an importer can call these from its own import thread. Names come from Utils
 * for a file type, with a number that callers can move past when the name is taken. importData
 * writes the bytes first and lists the file only once the write has succeeded. The idle-timer pair
 * returns the setting it found, so the caller can put it back when the import ends.
 */
#include "Classes/Common/FileImporting/FileImportHelper.h"

#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/MainThread.h"
#include "Classes/Common/Utils.h"

#include "platform/core/FileSystem.h"
#include "platform/core/StringFormat.h"
#include "platform/ui/Application.h"

#include <algorithm>
#include <cctype>

void FileImportHelper::reportImportDidFinished()
{
    // The delegate is held weakly; when it is gone, the report is dropped.
    if (auto delegate = m_delegate.lock())
        delegate->importDidFinished();
}

bool FileImportHelper::disableIdleTimer()
{
    // Reads and sets the setting on the main thread and returns the old value, so restoreIdleTimer
    // puts back exactly what was there instead of just turning the timer on again.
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
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

std::string FileImportHelper::generateFileName(int type, const std::string& extension, const std::shared_ptr<Directory>& folder)
{
    int number = 0;
    // Searches from number 0 and throws away the number chosen.
    return generateFileName(type, extension, folder, 0, number);
}

std::string FileImportHelper::generateFileName(int type, const std::string& extension, const std::shared_ptr<Directory>& folder,
    int fromNumber, int& number)
{
    // Utils picks the number, from fromNumber on, on the main thread and writes it to number. With
    // extension "mp4" the result is the generated name plus ".mp4"; with an empty extension the
    // name stays bare.
    std::string name = onMainThread([&] { return Utils::generateNameForFileType(type, folder, fromNumber, number); });
    return extension.empty() ? name : name + "." + extension;
}

std::string FileImportHelper::generateFreeFileName(int type, const std::string& extension, const std::shared_ptr<Directory>& folder)
{
    // The folder path is read once on the main thread; the disk checks below run on the calling
    // thread.
    std::string folderPath = onMainThread([&] { return folder->path(); });
    int number = 0;
    // A name taken on disk restarts the search one past the number just used. For example, if n =
    // 3 exists on disk, the next call starts from 4, so the same name never comes back.
    for (int from = 0;; from = number + 1) {
        std::string name = generateFileName(type, extension, folder, from, number);
        if (!FileSystem::exists(FileSystem::join(folderPath, name)))
            return name;
    }
}

std::string FileImportHelper::generateFreeFileNameForTitle(const std::string& base, const std::string& extension,
    const std::shared_ptr<Directory>& folder)
{
    // The whole search runs on the main thread, so the listing cannot change between one check and
    // the next.
    return onMainThread([&] {
        auto taken = [&](const std::string& name) {
            return Utils::isExistFileWithName(name, folder) || FileSystem::exists(FileSystem::join(folder->path(), name));
        };
        std::string name = formatString("%@.%@", base, extension);
        // For base "Song" and extension "mp3": if "Song.mp3" is taken, "Song_2.mp3", "Song_3.mp3"
        // and so on are tried until one is free both in the listing and on disk.
        for (int n = 2; taken(name); ++n)
            name = formatString("%@_%d.%@", base, n, extension);
        return name;
    });
}

std::shared_ptr<File> FileImportHelper::importData(const Value::Data& bytes, int type, const std::string& extension,
    const std::shared_ptr<Directory>& folder)
{
    // A file the tree does not list may still sit on disk under the generated name (left by
    // another program, or by an import that was cut short): it is never replaced, the name
    // moves on to the next number instead.
    std::shared_ptr<File> file;
    int number = 0;
    // nameTaken tells a clash on disk apart from a failed write. Only a clash moves on to the
    // number after the one just tried; any other failure returns nullptr with nothing listed.
    for (int from = 0; !file; from = number + 1) {
        bool nameTaken = false;
        file = FileManager::writeNewData(bytes, folder, generateFileName(type, extension, folder, from, number), nameTaken);
        if (!file && !nameTaken)
            return nullptr;
    }
    // The type is set and the file listed only after the bytes are on disk; thumbnails are then
    // made from the written file.
    file->setType(type);
    listFile(file, folder);
    FileManager::createThumbnailsForFile(file);
    return file;
}

void FileImportHelper::listFile(const std::shared_ptr<File>& file, const std::shared_ptr<Directory>& folder)
{
    // The parent link and the listing are made together on the main thread, which owns the tree.
    onMainThread([&] {
        file->setParentDirectory(folder);
        folder->subelements().push_back(file);
    });
}

void FileImportHelper::unlistFile(const std::shared_ptr<File>& file, const std::shared_ptr<Directory>& folder)
{
    onMainThread([&] {
        auto& children = folder->subelements();
        // Removal compares pointers, so only this very object leaves the listing; nothing on disk
        // is touched.
        std::erase(children, std::static_pointer_cast<BaseEntity>(file));
    });
}
