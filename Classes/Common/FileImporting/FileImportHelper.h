#pragma once

// The base of the importers, which bring media into a vault folder. The owner creates one,
// sets it up (see the subclasses), then calls start(); one start runs one import. The import
// work runs on a background thread of its own while the modal loading overlay keeps the user
// away from the vault; every change of the folder tree is handed to the main thread, which
// owns the tree.
//
// An importer keeps itself alive while an import runs, so its owner may let it go at any time.

#include "Classes/Common/FileImporting/FileImportHelperDelegate.h"

#include "platform/core/Value.h"

#include <memory>
#include <string>

class Directory;
class File;
class ViewController;

class FileImportHelper : public std::enable_shared_from_this<FileImportHelper> {
public:
    // Imported pictures are stored as JPEGs of this quality (0 to 1): small files that still
    // look like the photo.
    static constexpr double jpegQuality = 0.7;

    virtual ~FileImportHelper() = default;

    std::shared_ptr<FileImportHelperDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::weak_ptr<FileImportHelperDelegate>& delegate) { m_delegate = delegate; }
    // The folder that receives the media, and the screen that presents the importer's picker.
    std::shared_ptr<Directory> destinationDirectory() const { return m_destinationDirectory; }
    void setDestinationDirectory(const std::shared_ptr<Directory>& directory) { m_destinationDirectory = directory; }
    std::shared_ptr<ViewController> baseController() const { return m_baseController.lock(); }
    void setBaseController(const std::weak_ptr<ViewController>& controller) { m_baseController = controller; }

    virtual void start() { }

protected:
    // Importers with a picker start only with a destination, a presenting screen and a delegate.
    bool isReadyToStart() const { return m_destinationDirectory && baseController() && delegate(); }

    // Tells the delegate, if it is still there.
    void reportImportDidFinished();
    // While an import runs the device must not go to sleep; these keep and give back the
    // idle-timer setting the import found (they may be called on any thread).
    static bool disableIdleTimer();
    static void restoreIdleTimer(bool wasDisabled);

    // Steps on the folder tree; each runs its tree work on the main thread and may be called
    // from the import thread.
    // The extension of a path in lower case ("MOV" -> "mov").
    static std::string lowercasedExtension(const std::string& path);
    // A fresh name in the folder for a file of the type: "<base>_<n>.<extension>".
    static std::string generateFileName(int type, const std::string& extension, const std::shared_ptr<Directory>& folder);
    // The same with n from `fromNumber` on; `number` receives the n chosen.
    static std::string generateFileName(int type, const std::string& extension, const std::shared_ptr<Directory>& folder,
        int fromNumber, int& number);
    // A fresh name that is also free on disk: a name taken by a file the tree does not list
    // moves on to the next number.
    static std::string generateFreeFileName(int type, const std::string& extension, const std::shared_ptr<Directory>& folder);
    // "<base>.<extension>", or when the folder lists that name or a file of that name is on
    // disk, "<base>_<n>.<extension>" with the smallest n from 2 that is free in both.
    static std::string generateFreeFileNameForTitle(const std::string& base, const std::string& extension,
        const std::shared_ptr<Directory>& folder);
    // Writes the bytes under a fresh name with the protected write, never replacing a file on
    // disk (the name moves on to the next number instead), and only then lists the file in
    // the folder and makes its thumbnail (and, for a video, its duration file). nullptr when
    // the write failed: nothing is listed then.
    static std::shared_ptr<File> importData(const Value::Data& bytes, int type, const std::string& extension,
        const std::shared_ptr<Directory>& folder);
    static void listFile(const std::shared_ptr<File>& file, const std::shared_ptr<Directory>& folder);
    static void unlistFile(const std::shared_ptr<File>& file, const std::shared_ptr<Directory>& folder);

private:
    std::weak_ptr<FileImportHelperDelegate> m_delegate;
    std::shared_ptr<Directory> m_destinationDirectory;
    // The presenting screen usually owns the importer: a weak link keeps them from owning
    // each other.
    std::weak_ptr<ViewController> m_baseController;
};
