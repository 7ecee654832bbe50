/*
 * Renames one file or folder. The title and the field show the entity's editable name: a file's
 * name without its extension, or a folder's whole name. On Done the typed name gets the extension
 * back and passes the base checks. The store then renames the entity, the parent folder's
 * preferences are saved and the screen pops. Any refusal leaves the screen open.
 */
#include "Classes/FileManagerControllers/BaseDirectoryClasses/SetNameViewController.h"

#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/Utils.h"
#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

SetNameViewController::SetNameViewController(std::shared_ptr<BaseEntity> entity)
    : m_currentEntity(std::move(entity))
{
}

std::string SetNameViewController::editableName() const
{
    if (!m_currentEntity)
        return {};
    // A folder's name has no extension: "v1.2" stays "v1.2", so renaming never cuts it.
    if (std::dynamic_pointer_cast<Directory>(m_currentEntity))
        return m_currentEntity->name();
    // "photo.jpg" becomes "photo".
    return FileSystem::deletingPathExtension(m_currentEntity->name());
}

void SetNameViewController::viewDidLoad()
{
    NameViewController::viewDidLoad();
    setTitle(editableName());
    // The action holds the screen weakly, so the bar button does not keep the screen alive.
    auto done = screenAction(&SetNameViewController::btnDone_Pressed);
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, [done](BarButtonItem&) { done(); }));
}

void SetNameViewController::btnDone_Pressed()
{
    const std::string name = typedName();
    // An unchanged name writes nothing and just closes.
    if (!m_currentEntity || name == editableName()) {
        close(true);
        return;
    }
    const std::string extension = FileSystem::pathExtension(m_currentEntity->name());
    const bool isFile = std::dynamic_pointer_cast<File>(m_currentEntity) != nullptr;
    // For example, "photo.jpg" typed as "beach" gives "beach.jpg"; a folder, or a file without an
    // extension, uses the typed text as is.
    const std::string fullName = isFile && !extension.empty() ? name + "." + extension : name;
    auto parent = m_currentEntity->parentDirectory();
    if (!checkName(name, fullName, parent, "InvalidNameAlertMsg"))
        return;
    // The store adds a file's extension itself; the name check afterwards catches a rename it
    // answered without doing.
    if (!FileManager::renameEntity(m_currentEntity, name) || m_currentEntity->name() != fullName) {
        showAlertMessage(localizedString("CouldnotRenameAlertMsg"), {});
        return;
    }
    // The parent's preferences are saved only after a rename the name check confirmed.
    FileManager::saveDirectoryPreferecesForDirectory(parent);
    close(true);
}
