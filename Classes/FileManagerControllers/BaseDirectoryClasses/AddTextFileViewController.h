#pragma once

// Asks for the name of a new text file and hands it to the browser, which creates the empty
// file when it is shown again. The keyboard's Done key acts as the Create button.

#include "Classes/FileManagerControllers/BaseDirectoryClasses/NameViewController.h"

class DirectoryManagerController;

class AddTextFileViewController : public NameViewController {
public:
    AddTextFileViewController(std::shared_ptr<Directory> directory, std::weak_ptr<DirectoryManagerController> withController = {});

    const std::shared_ptr<Directory>& directory() const { return m_directory; }

    void viewDidLoad() override;
    void btnCreate_Pressed();
    bool textFieldShouldReturn(TextField&) override;

protected:
    Layout layout() const override { return { "NewTextFileTitleLabel", "TextFileName", {} }; }

private:
    std::shared_ptr<Directory> m_directory;
    std::weak_ptr<DirectoryManagerController> m_dmController;
};
