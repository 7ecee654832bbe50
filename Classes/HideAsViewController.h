#pragma once

// The Hide Behind chooser: the installed applications the vault's icon may hide behind, in
// alphabetical sections, with the current choice alone in a first section ("Currently Hidden
// behind:") carrying an erase button. A tapped application is confirmed, handed to the
// delegate (the protection screen, which writes the record on Save) and the chooser closes; an
// erase is confirmed, reports an empty dictionary and the chooser stays. It writes no file and
// sends nothing to the helper.
//
// The vault application itself and the applications in the App Vault are never offered. The
// application list is the helper client's, taken once when the chooser is made; an empty one
// means the helper did not answer, and the chooser says so and closes.

#include "platform/core/Value.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Button;
class HideAsViewControllerDelegate;
class TableView;

class HideAsViewController : public ViewController, public TableViewDataSource, public TableViewDelegate, public AlertViewDelegate {
public:
    static constexpr double kRowHeight = 55;
    static constexpr double kEraseButtonSide = 38;
    static constexpr const char* kCurrentSectionTitle = "*";
    static constexpr int kErrorAlertTag = 0;
    static constexpr int kTutorialAlertTag = 1234;
    static constexpr int kTutorialLastPage = 5;

    HideAsViewController();
    ~HideAsViewController() override;

    const std::shared_ptr<TableView>& tableView() const { return m_tableView; }
    const Value::Array& apps() const { return m_apps; }
    const std::vector<std::string>& appsNameIndexArray() const { return m_appsNameIndexArray; }
    const std::vector<std::string>& hiddenIconIds() const { return m_hiddenIconIds; }
    const Value::Dictionary& hideAppData() const { return m_hideAppData; }
    // Keeps the record (empty for none) and rebuilds the sections.
    void setHideAppData(const Value::Dictionary& hideAppData);
    std::shared_ptr<HideAsViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<HideAsViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    int tutorialindex() const { return m_tutorialindex; }

    void loadView() override;
    void viewDidAppear(bool animated) override;

    void defineAppList();
    const Value& appDataForIndexPath(const IndexPath& indexPath) const;
    void eraseBehideButtonTapped();
    void selectData(const Value::Dictionary& data);
    void playTutorial();

    // TableViewDataSource
    int numberOfSectionsInTableView(TableView&) override { return int(m_appsNameIndexArray.size()); }
    int numberOfRowsInSection(TableView&, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    std::string titleForHeaderInSection(TableView&, int section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override { return m_appsNameIndexArray; }
    // TableViewDelegate
    void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    // AlertViewDelegate: the tutorial's pages and the error alert.
    void alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex) override;
    void alertViewDidDismissWithButtonIndex(AlertView& alertView, int buttonIndex) override;

private:
    std::shared_ptr<Button> eraseButton();
    void pop();
    std::string currentAppId() const;

    int m_tutorialindex { 0 };
    std::shared_ptr<TableView> m_tableView;
    Value::Array m_apps;
    std::map<std::string, Value::Array> m_nameIndexesDictionary;
    std::vector<std::string> m_appsNameIndexArray;
    Value::Dictionary m_hideAppData;
    std::weak_ptr<HideAsViewControllerDelegate> m_delegate;
    std::vector<std::string> m_hiddenIconIds;
};
