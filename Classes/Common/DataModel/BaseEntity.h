#pragma once

// A node of the vault tree: a folder (Directory) or a file (File). The vault store
// (FileManager) builds the tree and keeps it in step with the disk; everyone else reads it and
// changes it through the store. The tree belongs to the main thread.
//
// A folder owns its children; parentDirectory is a weak back reference, so a node taken out
// of its folder becomes detached (no parent) rather than dangling.

#include "platform/ui/Image.h"

#include <memory>
#include <string>
#include <utility>

class Directory;

class BaseEntity : public std::enable_shared_from_this<BaseEntity> {
public:
    BaseEntity() = default;
    virtual ~BaseEntity() = default;
    BaseEntity(const BaseEntity&) = delete;
    BaseEntity& operator=(const BaseEntity&) = delete;

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& path() const { return m_path; }
    void setPath(std::string path) { m_path = std::move(path); }

    bool canMove() const { return m_canMove; }
    void setCanMove(bool canMove) { m_canMove = canMove; }
    bool canDelete() const { return m_canDelete; }
    void setCanDelete(bool canDelete) { m_canDelete = canDelete; }
    bool canRename() const { return m_canRename; }
    void setCanRename(bool canRename) { m_canRename = canRename; }

    std::shared_ptr<Directory> parentDirectory() const { return m_parentDirectory.lock(); }
    void setParentDirectory(const std::shared_ptr<Directory>& parent) { m_parentDirectory = parent; }

    // The cached thumbnail; on an empty cache it asks the store and keeps a non-null answer,
    // so every later call returns the same image until the cache is emptied.
    Image getThumbnail();
    // Forgets the cached image so the next getThumbnail() reads the store again: a folder's
    // new cover, or a file's thumbnail made after the file was first shown.
    void updateImage() { clearThumbnail(); }

protected:
    // Copies what a clone keeps of another entity: name, path, parent and the move and
    // delete flags. A clone is never renamable and starts without a thumbnail.
    void initWithEntity(const BaseEntity& other);
    void clearThumbnail() { m_thumbnail = Image(); }

private:
    std::string m_name;
    std::string m_path;
    bool m_canMove { true };
    bool m_canDelete { true };
    bool m_canRename { true };
    Image m_thumbnail;
    std::weak_ptr<Directory> m_parentDirectory;
};
