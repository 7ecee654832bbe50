#pragma once

// Asks for the name of a new folder and creates it in the parent folder. The keyboard's Done
// key acts as the Create button.

#include "Classes/FileManagerControllers/BaseDirectoryClasses/NameViewController.h"

class AddDirectoryViewController : public NameViewController {
public:
    explicit AddDirectoryViewController(std::shared_ptr<Directory> directory);

    const std::shared_ptr<Directory>& directory() const { return m_directory; }

    void viewDidLoad() override;
    void btnCreate_Pressed();
    bool textFieldShouldReturn(TextField&) override;

protected:
    Layout layout() const override { return { "NewFolderTitleLabel", "FolderName", {} }; }

private:
    std::shared_ptr<Directory> m_directory;
};
