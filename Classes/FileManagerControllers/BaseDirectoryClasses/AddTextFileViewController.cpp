/*
 * Screen for naming a new text file; it creates nothing itself. After the name is checked, the
 * bare name goes to the browser through didReceiveFileName. When the browser shows again, it
 * creates the empty file and opens the editor. Create and the keyboard's return key both end in
 * btnCreate_Pressed.
 */
#include "Classes/FileManagerControllers/BaseDirectoryClasses/AddTextFileViewController.h"

#include "Classes/Common/Constants.h"
#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/Utils.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/DirectoryManagerController.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

AddTextFileViewController::AddTextFileViewController(std::shared_ptr<Directory> directory,
    std::weak_ptr<DirectoryManagerController> withController)
    : m_directory(std::move(directory))
    , m_dmController(std::move(withController))
{
}

void AddTextFileViewController::viewDidLoad()
{
    NameViewController::viewDidLoad();
    setTitle(localizedString("NewTextFileTitle"));
    auto create = screenAction(&AddTextFileViewController::btnCreate_Pressed);
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(
        localizedString("CreateBtnTitle"), BarButtonItemStyle::Bordered, [create](BarButtonItem&) { create(); }));
}

void AddTextFileViewController::btnCreate_Pressed()
{
    const std::string name = typedName();
    // For example "notes" becomes "notes." plus the text extension; the check uses this full name,
    // so a clash with an existing text file is caught.
    const std::string fileName = name + "." + Utils::getExtensionForFileType(FileTypeText);
    if (!checkName(name, fileName, m_directory, "AddNewTextFileErrorMsg"))
        return;
    // The browser receives the bare name, without the extension; if the browser is already gone,
    // nothing is created, and the screen closes all the same.
    if (auto browser = m_dmController.lock())
        browser->didReceiveFileName(name);
    close(false);
}

bool AddTextFileViewController::textFieldShouldReturn(TextField&)
{
    btnCreate_Pressed();
    // The work is already done; false leaves the text field as it is.
    return false;
}
