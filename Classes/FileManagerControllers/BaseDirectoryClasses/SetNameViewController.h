#pragma once

// Renames a file or a folder. A file keeps its extension: only the name before it is shown
// and typed. A folder's name is shown whole.

#include "Classes/FileManagerControllers/BaseDirectoryClasses/NameViewController.h"

class BaseEntity;

class SetNameViewController : public NameViewController {
public:
    explicit SetNameViewController(std::shared_ptr<BaseEntity> entity);

    const std::shared_ptr<BaseEntity>& currentEntity() const { return m_currentEntity; }

    void viewDidLoad() override;
    void btnDone_Pressed();

protected:
    Layout layout() const override { return { "EditName", {}, editableName() }; }

private:
    std::string editableName() const;

    std::shared_ptr<BaseEntity> m_currentEntity;
};
