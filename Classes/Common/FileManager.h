#pragma once

// FileManager is the vault store: class methods over the one folder tree of the process,
// loaded from Library/Quelvarin on the first getRootDirectory() and cached until the process
// ends. Every operation changes the disk first and mirrors the change into the tree only when
// the disk step succeeded; none saves folder preferences (callers do, after each change).
//
// Threads: the tree belongs to the main thread. A method called on another thread hands its
// work on the tree to the main thread and waits for it (so the main thread must be running
// its loop); slow work that needs no tree (decoding, scaling, writing thumbnails) stays on
// the calling thread.
//
// Names are outside input (typed, uploaded, imported): operations refuse names that could
// leave the folder or clash with the store's own files (isValidEntityName), and no move or
// rename ever replaces an existing file.
//
// Files kept in every vault folder F:
//   F/FolderPreferences<device id>.dirpref   view mode, sort order, manual order (keyed archive)
//   F/_thumbs<device id>/<file name>         100 x 100 PNG thumbnail of a picture or video of F
//   F/_thumbs<device id>/<name of F>         F's own cover
//   F/<video name>.duration_property         the video's length in whole seconds (keyed archive)

#include "platform/core/Value.h"

#include "platform/ui/Image.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class BaseEntity;
class Directory;
class File;

class FileManager {
public:
    // Locations.
    static std::string rootDirectoryPath();
    static std::string getMyNotesPath();
    static std::string touchSequencesFilePath();
    static std::string directoryPreferencesFileName();
    static std::string thumbnailsFolderName();

    // Whether a name may be given to a vault entity: not empty, ".", "..", no "/" or NUL, and
    // none of the store's own names (this device's preferences file and thumbnail folder,
    // "_thumbs", ".text.txt", the two shared property lists, preference and duration files).
    static bool isValidEntityName(const std::string& name);

    // The tree.
    static std::shared_ptr<Directory> getRootDirectory();
    static bool isDirectoryStatic(const std::shared_ptr<Directory>& directory);
    static void initStaticDirectory(const std::shared_ptr<Directory>& directory);
    static std::shared_ptr<Directory> getDirectoryWithContentForPath(const std::string& path, bool loadSubdirectories);
    static std::shared_ptr<Directory> getSubdirectoryForDirectory(const std::shared_ptr<Directory>& directory,
        const std::string& withName);
    static std::shared_ptr<Directory> createDirectoryForPath(const std::string& path);
    static std::shared_ptr<Directory> getDocumentsDirectory();
    // Forgets the cached root and Documents folder; the next getRootDirectory() loads again.
    static void remove();

    // Folder preferences.
    static void saveDirectoryPreferecesForDirectory(const std::shared_ptr<Directory>& directory);
    static void loadDirectoryPreferencesForDirectory(const std::shared_ptr<Directory>& directory);

    // Thumbnails and covers.
    static std::string pathForThumbnailForEntity(const std::shared_ptr<BaseEntity>& entity, bool createIfNeeded);
    static bool haveThubnailDirectory(const std::shared_ptr<BaseEntity>& entity);
    static void createThumbnailsForFile(const std::shared_ptr<File>& file);
    static bool createThumbnailsForDirectory(const std::shared_ptr<Directory>& directory,
        const std::shared_ptr<File>& fromFile);
    static bool deleteThumbnailsForDirectory(const std::shared_ptr<Directory>& directory);
    static bool deleteThumbnailsForEntity(const std::shared_ptr<BaseEntity>& entity);
    // The thumbnail, cover or bundle icon the browser shows for an entity.
    static Image thumbnailForItem(const std::shared_ptr<BaseEntity>& item);
    static Image thumbnailForFile(const std::shared_ptr<File>& file);
    static Image thumbnailForDirectory(const std::shared_ptr<Directory>& directory);

    // Duration files.
    static bool loadDurationPropertyForVideo(const std::shared_ptr<File>& file);
    static void saveDurationPropertyForVideo(const std::shared_ptr<File>& file);
    static bool deleteDurationPropertyForFile(const std::shared_ptr<File>& file);

    // The protected write: atomic, with complete file protection while the file-protection
    // setting is on (read from the loaded settings at the moment of each write), with none
    // while it is off. Empty data writes an empty file (an emptied note).
    static bool writeData(const Value::Data& data, const std::string& toPath);
    // The same for what an encoder made (an image, an archive): nothing at all means that the
    // encoding failed, and the file already there is left as it is.
    static bool writeEncodedData(const Value::Data& encoded, const std::string& toPath);
    // Writes folder/name and answers a File for it (parent set, not listed in the folder).
    static std::shared_ptr<File> writeData(const Value::Data& data, const std::shared_ptr<Directory>& toDirectory,
        const std::string& withFileName);
    // The same for a name that must be new: a file of that name on disk, listed or not, is
    // never replaced; nullptr then, with nameTaken set.
    static std::shared_ptr<File> writeNewData(const Value::Data& data, const std::shared_ptr<Directory>& toDirectory,
        const std::string& withFileName, bool& nameTaken);

    // Operations.
    static std::shared_ptr<Directory> createSubdirectoryForDirectory(const std::shared_ptr<Directory>& directory,
        const std::string& withName);
    static std::shared_ptr<File> createEmptyFileWithType(int type, const std::shared_ptr<Directory>& inDirectory,
        const std::string& withName = {});
    static bool moveEntity(const std::shared_ptr<BaseEntity>& entity, const std::shared_ptr<Directory>& toDirectory);
    static bool renameEntity(const std::shared_ptr<BaseEntity>& entity, const std::string& newName);
    // YES only when the entity is gone from disk and tree.
    static bool deleteEntity(const std::shared_ptr<BaseEntity>& entity);
    static bool copyEntity(const std::shared_ptr<BaseEntity>& entity, const std::shared_ptr<Directory>& toDirectory);
    static bool moveItemFromPath(const std::string& path, const std::string& toPath);
    static bool copyItemFromPath(const std::string& path, const std::string& toPath);
    static void updatePathForEntity(const std::shared_ptr<BaseEntity>& entity, const std::string& forNewPath);

    // Placement.
    // The top-level folder that holds a folder (the root for the root); nullptr for a folder
    // outside the tree.
    static std::shared_ptr<Directory> findRootParentForDirectory(const std::shared_ptr<Directory>& directory);
    static bool checkEntity(const std::shared_ptr<BaseEntity>& entity, const std::shared_ptr<Directory>& forDirectory);
    static std::shared_ptr<Directory> getDefaultDirectoryForFileType(int type);
    static std::shared_ptr<Directory> createDefaultDirectoryForFileType(int type);
    static bool isTargetDir(const std::shared_ptr<BaseEntity>& entity);
    static std::vector<std::shared_ptr<File>> filesForType(int type, const std::shared_ptr<Directory>& inDirectory);

    // Walks. Every descendant once, each folder after its own contents.
    static std::vector<std::shared_ptr<BaseEntity>> walkOfTreeWithCollectingEntities(
        const std::shared_ptr<Directory>& directory);
    // The file type codes of every file below the folder.
    static std::set<int> walkOfTreeWithCollectingTypesFromDirectory(const std::shared_ptr<Directory>& directory);
};
