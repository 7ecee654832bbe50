#pragma once

// The settings screens as a user reaches them: the root browser in its navigation controller,
// the Settings button tapped, rows and bar buttons tapped. The shared caches (the hide-behind
// record) and the runtime folder (no home-screen helper answers there) are the test's own.

#include "tests/Classes/FileManagerControllers/BaseDirectoryClasses/BrowserScreenFixture.h"

#include "Classes/Common/Constants.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppsDataCache.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/HelperClient.h"
#include "Classes/Settings/SettingsViewController.h"
#include "Classes/Settings/TimeoutViewController.h"
#include "Classes/TouchSequence/ProtectionViewController.h"
#include "platform/core/PropertyList.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Switch.h"

class SettingsTest : public BrowserScreenTest {
protected:
    void SetUp() override
    {
        BrowserScreenTest::SetUp();
        Paths::setSharedCachesDirectory(FileSystem::join(home(), "caches"));
        setHelperClient(std::make_shared<AppsDataCache>());
        // Most tests are about later visits: the one-time help has been seen.
        TouchSequenceHelper::setIsFirstStartSettings(false);
        TouchSequenceHelper::setIsFirstStartProtection(false);
        TouchSequenceHelper::setIsFirstStartTouchSequence(false);
        TouchSequenceHelper::setIsFirstStartHideBehind(false);
    }

    void TearDown() override
    {
        ButtonPanel::dismissAllWithoutReports();
        navigation.reset();
        setHelperClient(nullptr);
        BrowserScreenTest::TearDown();
        Paths::setSharedCachesDirectory({});
    }

    // The root browser's Settings button, tapped.
    std::shared_ptr<SettingsViewController> openSettings()
    {
        auto root = showRoot();
        driver().advance(1.0);
        auto button = navigation->navigationBar()->leftView();
        EXPECT_TRUE(button) << "the root has a Settings button";
        if (!button)
            return nullptr;
        driver().tap(*button);
        driver().advance(1.0);
        auto settings = top<SettingsViewController>();
        EXPECT_TRUE(settings) << "Settings opens the settings screen";
        return settings;
    }

    // From the settings, the protection row.
    std::shared_ptr<ProtectionViewController> openProtection()
    {
        auto settings = openSettings();
        if (!settings)
            return nullptr;
        tapSection(*settings->tblContent(), SettingsViewController::SectionProtection);
        driver().advance(1.0);
        auto protection = top<ProtectionViewController>();
        EXPECT_TRUE(protection) << "the protection row opens the protection screen";
        return protection;
    }

    // The cell of a one-row section, brought into view.
    std::shared_ptr<TableViewCell> cellOf(TableView& table, int section, int row = 0)
    {
        const auto path = IndexPath::forRow(row, section);
        table.scrollToRowAtIndexPath(path, TableViewScrollPosition::Middle, false);
        driver().runPending();
        return table.cellForRowAtIndexPath(path);
    }

    void tapSection(TableView& table, int section, int row = 0)
    {
        auto cell = cellOf(table, section, row);
        ASSERT_TRUE(cell) << "section " << section;
        driver().tap(*cell);
        driver().runPending();
    }

    void tapBarButton(bool right)
    {
        auto button = right ? navigation->navigationBar()->rightView() : navigation->navigationBar()->leftView();
        ASSERT_TRUE(button);
        driver().tap(*button);
        driver().advance(1.0);
    }

    // The switch of a switch row, tapped.
    void flipSwitch(TableView& table, int section)
    {
        auto cell = cellOf(table, section);
        ASSERT_TRUE(cell);
        auto control = std::dynamic_pointer_cast<Switch>(cell->accessoryView());
        ASSERT_TRUE(control) << "section " << section << " has a switch";
        driver().tap(*control);
        driver().advance(1.0);
    }

    // Turns the sheet's wheel to `seconds` by tapping rows, then Done (or Cancel).
    void chooseInSheet(TimeoutViewController& sheet, int seconds, bool done = true)
    {
        auto picker = sheet.timeoutPicker();
        ASSERT_TRUE(picker);
        // A tap on the row next to the middle one turns the wheel to it (the rows further down
        // lie below the screen's edge).
        for (int guard = 0; picker->selectedRowInComponent(0) + 1 != seconds && guard < 80; ++guard) {
            const int rows = std::clamp(seconds - 1 - picker->selectedRowInComponent(0), -1, 1);
            const QPointF middle = picker->bounds().center();
            driver().tapAt(TestDriver::screenPoint(*picker, QPointF(middle.x(), middle.y() + rows * picker->rowHeightForComponent(0))));
            driver().advance(0.5);
        }
        ASSERT_EQ(picker->selectedRowInComponent(0) + 1, seconds);
        tapSheetBarButton(sheet.view(), done ? BarButtonSystemItem::Done : BarButtonSystemItem::Cancel);
        driver().advance(SemiModalSheet::kSlideDuration + 0.1);
    }

    std::string alertMessage() const
    {
        auto alert = AlertView::visibleAlert();
        return alert ? alert->message() : std::string("<no alert>");
    }

    // The settings as a new launch reads them from disk.
    static void rereadSettings() { TouchSequenceHelper::remove(); }
};
