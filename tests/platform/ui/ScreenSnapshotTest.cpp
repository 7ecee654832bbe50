// A small screen with most widgets, drawn to a PNG for looking at. Set
// QUELVARIN_SNAPSHOT_DIR to keep the pictures; the test checks that they are not blank.
#include "UiTestFixture.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"

#include <QDir>
#include <set>

namespace {

// Answers for two sections: the first has two rows and any other section has one, so three rows in
// all share the three titles below.
class Settings : public TableViewDataSource {
public:
    int numberOfSectionsInTableView(TableView&) override { return 2; }
    int numberOfRowsInSection(TableView&, int section) override { return section == 0 ? 2 : 1; }
    std::string titleForHeaderInSection(TableView&, int section) override { return section == 0 ? "Protection" : "About"; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "Cell");
        const char* titles[] = { "Tap code", "Time-out", "Help" };
        // Flattens the path to an index into titles: in section 0 the row is used as it is, and
        // any other section gives 2. For example, (section 1, row 0) gives 2, which is "Help".
        int index = path.section == 0 ? path.row : 2;
        cell->textLabel()->setText(titles[index]);
        // Only the second row gets detail text, which the Value1 style draws beside the title.
        if (index == 1)
            cell->detailTextLabel()->setText("5 s");
        // The last row gets a detail disclosure button and the other two get a plain indicator, so
        // the picture shows both accessory kinds.
        cell->setAccessoryType(index == 2 ? TableViewCellAccessoryType::DetailDisclosureButton : TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
};

// Returns the folder named by the environment variable when it is set and not empty, creating it
// first, parent folders included. Otherwise it returns the fallback, so an empty value counts as
// unset.
std::string snapshotFolder(const std::string& fallback)
{
    const char* folder = std::getenv("QUELVARIN_SNAPSHOT_DIR");
    if (folder && *folder) {
        QDir().mkpath(folder);
        return folder;
    }
    return fallback;
}

// Samples every fourth pixel in both directions and counts the distinct colours it finds. A
// one-colour image gives 1, so the test's threshold of 50 can only be passed by a picture with
// real content.
int distinctColours(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

}

TEST_F(UiTest, aScreenWithMostWidgetsDraws)
{
    auto screen = std::make_shared<ViewController>();
    screen->setTitle("Widgets");
    auto navigation = std::make_shared<NavigationController>(screen);
    navigation->navigationBar()->setBarStyle(BarStyle::Black);
    navigation->setToolbarHidden(false);
    navigation->toolbar()->setBarStyle(BarStyle::Black);
    screen->navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Done));
    screen->navigationItem()->setLeftBarButtonItem(std::make_shared<BarButtonItem>("Settings", BarButtonItemStyle::Bordered));
    // Each call makes a new spacer item, so the four flexible spaces in the toolbar are separate
    // objects rather than one shared item.
    auto flexible = [] { return std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace); };
    screen->setToolbarItems({ flexible(), std::make_shared<BarButtonItem>(BarButtonSystemItem::Action), flexible(),
        std::make_shared<BarButtonItem>(BarButtonSystemItem::Trash), flexible(), std::make_shared<BarButtonItem>(BarButtonSystemItem::Play),
        flexible() });
    window->setRootViewController(navigation);

    auto content = screen->view();
    content->setBackgroundColor(QColor(230, 232, 236));
    // The text is longer than 300 points at this font, so the picture shows how the label deals
    // with overflow.
    auto title = std::make_shared<Label>(QRectF(10, 8, 300, 24));
    title->setText("A rather long title that has to be truncated somewhere");
    title->setFont(Font::named("HelveticaNeue-Bold", 18));
    content->addSubview(title);

    auto field = std::make_shared<TextField>(QRectF(10, 38, 300, 31));
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setPlaceholder("Folder name");
    content->addSubview(field);

    auto button = std::make_shared<Button>(QRectF(10, 76, 140, 37), ButtonType::RoundedRect);
    button->setTitle("Create", ControlStateNormal);
    content->addSubview(button);
    // Only the origin is given here; the frame's width and height are zero.
    auto toggle = std::make_shared<Switch>(QRectF(216, 81, 0, 0));
    toggle->setOn(true);
    content->addSubview(toggle);

    auto slider = std::make_shared<Slider>(QRectF(10, 120, 300, 23));
    slider->setValue(0.3);
    content->addSubview(slider);
    auto progress = std::make_shared<ProgressView>(QRectF(10, 152, 300, 9));
    progress->setProgress(0.65);
    content->addSubview(progress);

    // Spans y 166 to 292, just above the HUD at 294, so the widgets stack without overlapping.
    auto table = std::make_shared<TableView>(QRectF(0, 166, 320, 126), TableViewStyle::Grouped);
    auto settings = std::make_shared<Settings>();
    table->setDataSource(settings);
    content->addSubview(table);

    // A nearly opaque black rounded box with a large spinner and a centred white caption, drawn
    // over the content near its bottom right.
    auto hud = std::make_shared<View>(QRectF(180, 294, 130, 74));
    hud->setBackgroundColor(QColor(0, 0, 0, 230));
    hud->setCornerRadius(10);
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
    // 65 is half the HUD's 130-point width, so the spinner sits centred horizontally in the HUD's
    // own coordinates.
    spinner->setCenter(QPointF(65, 28));
    spinner->startAnimating();
    hud->addSubview(spinner);
    auto loading = std::make_shared<Label>(QRectF(0, 48, 130, 22));
    loading->setText("Loading");
    loading->setTextColor(Qt::white);
    loading->setFont(Font::boldSystemFont(18));
    loading->setTextAlignment(TextAlignment::Center);
    hud->addSubview(loading);
    content->addSubview(hud);

    auto pages = std::make_shared<PageControl>(QRectF(10, 312, 150, 36));
    pages->setNumberOfPages(4);
    pages->setCurrentPage(1);
    pages->setBackgroundColor(QColor(40, 40, 40));
    pages->setCornerRadius(18);
    content->addSubview(pages);

    // The fixture's own folder is the fallback whenever the environment variable is not set.
    std::string folder = snapshotFolder(this->folder());
    // Moves the driver's clock forward before drawing, so layout and the spinner have run and the
    // picture is not taken mid-setup.
    driver().advance(1);
    QImage plain = driver().snapshot(2.0);
    EXPECT_GT(distinctColours(plain), 50);
    EXPECT_TRUE(Renderer::writePNG(plain, folder + "/widgets.png"));

    driver().tap(*field);
    driver().typeText("Holiday");
    // The message treats a second window as the keyboard, so at least two windows means typing
    // brought it up.
    EXPECT_TRUE(Application::shared().windows().size() >= 2) << "the keyboard is up";
    EXPECT_TRUE(driver().saveSnapshot(folder + "/widgets-keyboard.png", 2.0));
    // Focus is given up and pending work is run before the alert is shown, so the keyboard state
    // does not carry into the alert picture.
    field->resignFirstResponder();
    driver().runPending();
    // The alert has no delegate. Its button 0 is pressed after the snapshot so it is gone before
    // the action sheet is shown.
    std::make_shared<AlertView>("Warning", "Do you want to reset the protection settings?", std::weak_ptr<AlertViewDelegate>(),
        std::string("Cancel"), std::vector<std::string> { "Reset" })
        ->show();
    EXPECT_TRUE(driver().saveSnapshot(folder + "/widgets-alert.png", 2.0));
    driver().pressAlertButton(0);
    // Shown from the navigation toolbar that was made visible above. The clock is advanced before
    // the last snapshot so the sheet's presentation has time to run.
    std::make_shared<ActionSheet>("Manage", std::weak_ptr<ActionSheetDelegate>(), std::string("Cancel"), std::string("Delete All"),
        std::vector<std::string> { "Sort", "View mode" })
        ->showFromToolbar(navigation->toolbar());
    driver().advance(1);
    EXPECT_TRUE(driver().saveSnapshot(folder + "/widgets-sheet.png", 2.0));
}
