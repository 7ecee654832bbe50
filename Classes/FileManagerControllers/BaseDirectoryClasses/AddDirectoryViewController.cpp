/*
 * Screen for naming a new folder. viewDidLoad adds a Create button that runs btnCreate_Pressed
 * through a screen action. That method checks the typed name, creates the folder, saves the
 * parent's preferences and closes; a creation failure raises an alert and leaves the screen open.
 * The keyboard's return key calls the same method.
 */
#include "Classes/FileManagerControllers/BaseDirectoryClasses/AddDirectoryViewController.h"

#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/Utils.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

AddDirectoryViewController::AddDirectoryViewController(std::shared_ptr<Directory> directory)
    : m_directory(std::move(directory))
{
}

void AddDirectoryViewController::viewDidLoad()
{
    NameViewController::viewDidLoad();
    setTitle(localizedString("NewFoldeTitle"));
    auto create = screenAction(&AddDirectoryViewController::btnCreate_Pressed);
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(
        localizedString("CreateBtnTitle"), BarButtonItemStyle::Bordered, [create](BarButtonItem&) { create(); }));
}

void AddDirectoryViewController::btnCreate_Pressed()
{
    const std::string name = typedName();
    // A folder takes no extension, so the typed name is also the name checked for a clash.
    if (!checkName(name, name, m_directory, "AddNewFolderErrorMsg"))
        return;
    if (!FileManager::createSubdirectoryForDirectory(m_directory, name)) {
        // Nothing was made: the screen stays so the user knows.
        showAlertMessage(localizedString("CouldNotCreateFolderMsg"), localizedString("Error"));
        return;
    }
    // Saved only after the folder exists, and only then does the screen close.
    FileManager::saveDirectoryPreferecesForDirectory(m_directory);
    close(true);
}

bool AddDirectoryViewController::textFieldShouldReturn(TextField&)
{
    btnCreate_Pressed();
    // The action is already done here; returning false leaves the text field as it is.
    return false;
}
