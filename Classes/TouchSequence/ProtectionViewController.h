#pragma once

// The protection screen: turns protection on and off and sets what the lock depends on, the
// default tap code (through the recorder), the entry time span (time-out sheet), the reset
// code, the application to hide behind (Hide Behind chooser) and file protection. It edits
// copies and commits them on Save, then rewrites the hide-behind record and asks the
// home-screen helper to refresh its icons. The tap code and the entry time span are the
// exceptions: the recorder and the sheet store them as soon as they are confirmed.
//
// Eight one-row sections while the screen's protection switch is on, three while it is off
// (the switch, the tutorial row and the copyright line). Save commits the settings in one
// write and then the hide-behind record; a write that fails is said in an alert that tells
// what did and did not reach the disk, and the screen stays.

#include "Classes/HideAsViewControllerDelegate.h"
#include "Classes/Settings/TimeoutSheetPresenter.h"
#include "Classes/Settings/TimeoutViewControllerDelegate.h"
#include "Classes/TouchSequence/SetTouchSequenceViewControllerDelegate.h"
#include "platform/core/Value.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

class Label;
class Switch;
class TableView;
class TimeoutViewController;

class ProtectionViewController : public ViewController,
                                 public TableViewDataSource,
                                 public TableViewDelegate,
                                 public TextFieldDelegate,
                                 public AlertViewDelegate,
                                 public HideAsViewControllerDelegate,
                                 public TimeoutViewControllerDelegate,
                                 public SetTouchSequenceViewControllerDelegate {
public:
    // What each row is; with protection off only the switch, the tutorial and the copyright
    // line are shown, the last one in section 2.
    enum Row { RowProtection, RowTutorial, RowTouchSequence, RowTimeout, RowResetCode, RowHideBehind, RowEncryption, RowCopyright };
    static constexpr int kSectionsOn = 8;
    static constexpr int kSectionsOff = 3;
    static constexpr int kTutorialLastPage = 7;
    // The table moves up this far while the reset code is typed, so the keyboard leaves it visible.
    static constexpr double kKeyboardLift = 172;
    static constexpr double kKeyboardSlideDuration = 0.3;

    ProtectionViewController();
    ~ProtectionViewController() override;

    Row rowForSection(int section) const;

    const std::shared_ptr<TableView>& tblContent() const { return m_tblContent; }
    const std::shared_ptr<TextField>& txtResetPassword() const { return m_txtResetPassword; }
    bool isProtected() const { return m_isProtected; }
    bool isEncrypted() const { return m_isEncrypted; }
    int timeoutInterval() const { return m_timeoutInterval; }
    const std::optional<std::string>& strResetPassword() const { return m_strResetPassword; }
    const Value::Dictionary& currentHideAppData() const { return m_currentHideAppData; }
    int tutorialindex() const { return m_tutorialindex; }
    const std::shared_ptr<TimeoutViewController>& timeoutViewController();
    const std::shared_ptr<View>& backgroundScreen() const { return m_timeoutSheet.backgroundScreen(); }
    // The text the Hide Behind row shows.
    std::string hideBehindText();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void btnSave_Pressed();
    void btnCancel_Pressed();
    void protection_Changed(Switch& sender);
    void encryption_Changed(Switch& sender);
    void playTutorial();

    void presentTimeOutPicker();
    void presentSemiModalView(const std::shared_ptr<View>& sheet);
    void dismissSemiModalView(const std::shared_ptr<View>& sheet);
    void updateAfter();

    // TimeoutViewControllerDelegate: a chosen entry span is stored at once.
    void timeoutViewController(TimeoutViewController& picker, std::optional<int> didSelectTimeout) override;
    // SetTouchSequenceViewControllerDelegate: the archive is saved at once and the recorder goes.
    void passwordWasSettedForTouchSequence(const std::shared_ptr<TouchSequence>& touchSequence) override;
    // HideAsViewControllerDelegate: kept until Save.
    void didSelectHideAppData(const Value::Dictionary& hideAppData) override;
    // AlertViewDelegate: the tutorial's next page.
    void alertViewDidDismissWithButtonIndex(AlertView& alertView, int buttonIndex) override;

    // TextFieldDelegate
    void textFieldDidBeginEditing(TextField& textField) override;
    void textFieldDidEndEditing(TextField& textField) override;
    bool textFieldShouldReturn(TextField& textField) override;

    // TableViewDataSource
    int numberOfSectionsInTableView(TableView&) override { return m_isProtected ? kSectionsOn : kSectionsOff; }
    int numberOfRowsInSection(TableView&, int) override { return 1; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    std::string titleForFooterInSection(TableView&, int section) override;
    // TableViewDelegate: an accessory-button tap acts as a tap on the row.
    std::optional<double> heightForFooterInSection(TableView& tableView, int section) override;
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    void accessoryButtonTappedForRowWithIndexPath(TableView& tableView, const IndexPath& indexPath) override;

private:
    std::shared_ptr<TableViewCell> switchCell(TableView& tableView, Row row);
    void fitHideBehindLabel(TableView& tableView, TableViewCell& cell);
    std::weak_ptr<TimeoutViewControllerDelegate> weakTimeoutDelegate();
    void moveTable(double by);
    void pop();

    std::shared_ptr<TableView> m_tblContent;
    std::shared_ptr<TextField> m_txtResetPassword;
    std::shared_ptr<Label> m_hideBehindLabel;
    int m_tutorialindex { 0 };
    bool m_isProtected { false };
    bool m_isEncrypted { false };
    int m_timeoutInterval { 0 };
    std::optional<std::string> m_strResetPassword;
    TimeoutSheetPresenter m_timeoutSheet;
    Value::Dictionary m_currentHideAppData;
};
