#pragma once

// The "All Applications" chooser: every installed application that may go into the App Vault,
// in alphabetical sections, each row with a toggle showing whether the application is in the
// vault or on the home screen. Toggles only mark changes; Save (or "Save" in the question
// asked on Back) tells the delegate which applications to hide and which to show again, then
// to finish. The vault application itself and the application it hides behind are never
// listed.

#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppNameIndex.h"
#include "platform/core/Value.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class AppCell;
class Button;
class TableView;
class VaultSelectDelegate;

class VaultSelectViewController : public ViewController,
                                  public TableViewDataSource,
                                  public TableViewDelegate,
                                  public AlertViewDelegate {
public:
    static constexpr double rowHeight = 55;
    static constexpr double sectionHeaderHeight = 20;

    VaultSelectViewController();
    ~VaultSelectViewController() override;

    const std::shared_ptr<TableView>& tableView() const { return m_tableView; }
    const std::vector<std::string>& vaultList() const { return m_vaultList; }
    void setVaultList(std::vector<std::string> vaultList) { m_vaultList = std::move(vaultList); }
    const std::map<std::string, bool>& changeList() const { return m_changeList; }
    std::shared_ptr<VaultSelectDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<VaultSelectDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::vector<std::string>& appsNameIndexArray() const { return m_appsNameIndexArray; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void defineAppList();
    const Value& appDataForIndexPath(const IndexPath& indexPath) const;
    bool wasChanged() const;
    void saveButtonPressed();
    void backButtonPressed();
    void saveChanges();

    // TableViewDataSource.
    int numberOfSectionsInTableView(TableView&) override;
    int numberOfRowsInSection(TableView&, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    std::string titleForHeaderInSection(TableView&, int section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override;

    // TableViewDelegate.
    std::optional<double> heightForHeaderInSection(TableView&, int) override { return sectionHeaderHeight; }
    void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    void accessoryButtonTappedForRowWithIndexPath(TableView& tableView, const IndexPath& indexPath) override;

    // AlertViewDelegate.
    void alertViewWillDismissWithButtonIndex(AlertView& alert, int index) override;

private:
    std::shared_ptr<Button> toggleButton(const std::string& appId);
    void checkButtonTapped(Button& button);
    bool isInVault(const std::string& appId) const;
    void pop();

    std::shared_ptr<TableView> m_tableView;
    Value::Array m_apps;
    std::vector<std::string> m_vaultList;
    std::map<std::string, bool> m_changeList;
    std::weak_ptr<VaultSelectDelegate> m_delegate;
    std::map<std::string, Value::Array> m_nameIndexesDictionary;
    std::vector<std::string> m_appsNameIndexArray;
};
