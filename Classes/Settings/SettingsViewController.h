#pragma once

// The vault's settings, pushed by the root browser's Settings button: a grouped table of six
// one-row sections. Instructions push the help topics; the video demonstration opens its web
// page (an address of ours, QUELVARIN_DEMO_VIDEO_URL; with none set the row does nothing);
// protection pushes the protection screen and shows the stored switch; the slideshow timer
// opens the time-out sheet, whose choice is stored at once; support opens a mail to the
// support address; the last row is the copyright line.
//
// While shown the navigation toolbar is hidden; it comes back when the screen goes.

#include "Classes/Settings/TimeoutSheetPresenter.h"
#include "Classes/Settings/TimeoutViewControllerDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

class TableView;
class TimeoutViewController;

class SettingsViewController : public ViewController,
                               public TableViewDataSource,
                               public TableViewDelegate,
                               public TimeoutViewControllerDelegate {
public:
    enum Section {
        SectionInstructions,
        SectionVideoDemo,
        SectionProtection,
        SectionSlideshowTimer,
        SectionContactSupport,
        SectionCopyright,
        SectionCount,
    };

    // The environment variable naming the demonstration page; there is no built-in address.
    static constexpr const char* kDemoVideoAddressVariable = "QUELVARIN_DEMO_VIDEO_URL";
    static constexpr const char* kSupportSubject = "Quelvarin JB Support Request";
    static constexpr double kCopyrightFontSize = 10;

    // "mailto:<address>?subject=<subject>", both percent-escaped as UTF-8.
    static std::string supportMailAddress();

    const std::shared_ptr<TableView>& tblContent() const { return m_tblContent; }
    // Made on first use with this screen as delegate.
    const std::shared_ptr<TimeoutViewController>& timeoutViewController();
    const std::shared_ptr<View>& backgroundScreen() const { return m_timeoutSheet.backgroundScreen(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void presentTimeOutPicker();
    void presentSemiModalView(const std::shared_ptr<View>& sheet);
    void dismissSemiModalView(const std::shared_ptr<View>& sheet);
    void updateAfter();

    // TimeoutViewControllerDelegate: a choice is stored at once.
    void timeoutViewController(TimeoutViewController& picker, std::optional<int> didSelectTimeout) override;

    // TableViewDataSource
    int numberOfSectionsInTableView(TableView&) override { return SectionCount; }
    int numberOfRowsInSection(TableView&, int) override { return 1; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    // TableViewDelegate: an accessory-button tap acts as a tap on the row.
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    void accessoryButtonTappedForRowWithIndexPath(TableView& tableView, const IndexPath& indexPath) override;

private:
    void openDemoVideo();

    std::weak_ptr<TimeoutViewControllerDelegate> weakTimeoutDelegate();

    std::shared_ptr<TableView> m_tblContent;
    TimeoutSheetPresenter m_timeoutSheet;
};
