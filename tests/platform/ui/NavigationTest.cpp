/*
 * Tests NavigationController with its bar and toolbar, modal presentation and memory warnings, by
 * the order of lifecycle calls each screen logs. LoggingScreen appends its name and the event to a
 * shared log and takes its name as its title. The fixture builds a stack with screen A as root,
 * puts its view in the window and clears the log, so each test sees only its own events. Frames
 * are checked against a 320 by 460 application frame starting 20 points down, with a 44-point bar.
 */
#include "UiTestFixture.h"

#include "platform/ui/BarButton.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"

namespace {

using Log = std::vector<std::string>;

// A screen whose lifecycle overrides only log; the log is held by reference, so it must outlive
// the screen.
class LoggingScreen : public ViewController {
public:
    LoggingScreen(std::string name, Log& log)
        : m_name(std::move(name))
        , m_log(log)
    {
        setTitle(m_name);
    }
    void viewDidLoad() override { m_log.push_back(m_name + " didLoad"); }
    void viewWillAppear(bool) override { m_log.push_back(m_name + " willAppear"); }
    void viewDidAppear(bool) override { m_log.push_back(m_name + " didAppear"); }
    void viewWillDisappear(bool) override { m_log.push_back(m_name + " willDisappear"); }
    void viewDidDisappear(bool) override { m_log.push_back(m_name + " didDisappear"); }
    void viewDidUnload() override { m_log.push_back(m_name + " didUnload"); }

private:
    std::string m_name;
    Log& m_log;
};

class NavigationTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        root = std::make_shared<LoggingScreen>("A", log);
        navigation = std::make_shared<NavigationController>(root);
        window->addSubview(navigation->view());
        // Cleared after the view joins the window, so A's load and appear events from setup are
        // not in the tests' logs.
        log.clear();
    }

    Log log;
    std::shared_ptr<LoggingScreen> root;
    std::shared_ptr<NavigationController> navigation;
};

}

// Uses the bare fixture with its own log and stack, so A's load and appear events are seen here.
TEST_F(UiTest, addingANavigationControllersViewToTheWindowMakesItsRootAppear)
{
    Log log;
    auto root = std::make_shared<LoggingScreen>("A", log);
    auto navigation = std::make_shared<NavigationController>(root);
    EXPECT_EQ(root->navigationController(), navigation);
    window->addSubview(navigation->view());
    EXPECT_EQ(log, (Log { "A didLoad", "A willAppear", "A didAppear" }));
    // The controller's view takes the application frame; the root's view starts below the 44-point
    // bar, leaving 460 minus 44, 416, of height.
    EXPECT_EQ(navigation->view()->frame(), QRectF(0, 20, 320, 460)) << "the application frame";
    EXPECT_EQ(root->view()->frame(), QRectF(0, 44, 320, 416)) << "under the bar";
    log.clear();
    navigation->view()->removeFromSuperview();
    // Leaving the window makes the visible screen disappear, with no unload.
    EXPECT_EQ(log, (Log { "A willDisappear", "A didDisappear" }));
}

TEST_F(NavigationTest, pushAndPopRunTheLifecycleInOrder)
{
    auto second = std::make_shared<LoggingScreen>("B", log);
    navigation->pushViewController(second, false);
    // Order for a push without animation: the new screen loads, then the will-calls with the old
    // screen first, then the did-calls.
    EXPECT_EQ(log, (Log { "B didLoad", "A willDisappear", "B willAppear", "A didDisappear", "B didAppear" }));
    EXPECT_EQ(second->navigationController(), navigation);
    // The covered screen's view is detached, not just hidden.
    EXPECT_FALSE(root->view()->superview()) << "the covered screen's view leaves the screen";

    log.clear();
    auto popped = navigation->popViewControllerAnimated(false);
    EXPECT_EQ(popped, second);
    // A is not reloaded on the pop: its view stayed loaded while covered.
    EXPECT_EQ(log, (Log { "B willDisappear", "A willAppear", "B didDisappear", "A didAppear" }));
    EXPECT_EQ(second->navigationController(), nullptr);
    // With only the root left, a pop returns null and keeps the root.
    EXPECT_EQ(navigation->popViewControllerAnimated(false), nullptr) << "the root stays";
}

TEST_F(NavigationTest, animatedPushFinishesItsLifecycleAfterTheSlide)
{
    auto second = std::make_shared<LoggingScreen>("B", log);
    navigation->pushViewController(second, true);
    // An animated push sends the will-calls at once; the did-calls wait until the transition
    // duration has passed.
    EXPECT_EQ(log, (Log { "B didLoad", "A willDisappear", "B willAppear" }));
    EXPECT_EQ(second->view()->frame(), QRectF(0, 44, 320, 416)) << "the model frame is final at once";
    // presentationFrame is where it is drawn mid-slide; its x starts past 300 of the 320-point
    // width.
    EXPECT_GT(second->view()->presentationFrame().x(), 300) << "but it is drawn sliding in from the right";
    driver().advance(NavigationController::transitionDuration);
    EXPECT_EQ(log, (Log { "B didLoad", "A willDisappear", "B willAppear", "A didDisappear", "B didAppear" }));

    // A push during a slide finishes the slide first.
    log.clear();
    auto third = std::make_shared<LoggingScreen>("C", log);
    auto fourth = std::make_shared<LoggingScreen>("D", log);
    navigation->pushViewController(third, true);
    // This second push arrives while C still slides in, so C must fully appear before D's calls
    // start; advancing 1 ends both slides.
    navigation->pushViewController(fourth, true);
    driver().advance(1);
    EXPECT_EQ(log, (Log { "C didLoad", "B willDisappear", "C willAppear", "B didDisappear", "C didAppear", "D didLoad", "C willDisappear",
                       "D willAppear", "C didDisappear", "D didAppear" }));
}

TEST_F(NavigationTest, popToRootTellsOnlyTheTopAndTheRoot)
{
    navigation->pushViewController(std::make_shared<LoggingScreen>("B", log), false);
    navigation->pushViewController(std::make_shared<LoggingScreen>("C", log), false);
    log.clear();
    // Both pushed screens are returned, but only C, on top, and A, the root, get lifecycle calls;
    // B was already covered.
    auto popped = navigation->popToRootViewControllerAnimated(false);
    EXPECT_EQ(popped.size(), 2u);
    EXPECT_EQ(log, (Log { "C willDisappear", "A willAppear", "C didDisappear", "A didAppear" }));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    // The bar's item stack shrinks along with the controller stack.
    EXPECT_EQ(navigation->navigationBar()->items().size(), 1u);
}

TEST_F(NavigationTest, barShowsTitleBackButtonAndItemsAndTheBackButtonPops)
{
    auto bar = navigation->navigationBar();
    EXPECT_EQ(bar->titleLabel()->text(), "A");
    // Nothing lies below the root, so there is no back button.
    EXPECT_EQ(bar->backButton(), nullptr);

    auto second = std::make_shared<LoggingScreen>("B", log);
    bool saved = false;
    // The Save item's action sets the flag that the tap below checks.
    second->navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Save, [&](BarButtonItem&) { saved = true; }));
    navigation->pushViewController(second, false);
    driver().runPending();
    EXPECT_EQ(bar->titleLabel()->text(), "B");
    ASSERT_TRUE(bar->backButton());
    EXPECT_EQ(bar->backButton()->backTitle(), "A") << "titled for the screen below";
    ASSERT_TRUE(bar->rightView());
    driver().tap(*bar->rightView());
    EXPECT_TRUE(saved);

    second->setTitle("Renamed");
    // A title set after the push updates the bar at once, without running pending work.
    EXPECT_EQ(bar->titleLabel()->text(), "Renamed") << "the bar follows the item";
    second->navigationItem()->setHidesBackButton(true);
    EXPECT_EQ(bar->backButton(), nullptr);
    second->navigationItem()->setHidesBackButton(false);
    // A back item set on the screen below gives the back button shown above it its title.
    root->navigationItem()->setBackBarButtonItem(std::make_shared<BarButtonItem>("Close", BarButtonItemStyle::Bordered));
    EXPECT_EQ(bar->backButton()->backTitle(), "Close");

    driver().tap(*bar->backButton());
    // The back tap pops with animation; advancing 1 lets the slide finish before the top is
    // checked.
    driver().advance(1);
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_EQ(bar->titleLabel()->text(), "A");
}

TEST_F(NavigationTest, aTitleUsesTheFreeWidthBesideTheButtonsBeforeItIsCut)
{
    struct Case {
        const char* name;
        const char* below;
        const char* title;
        bool rightButton;
        bool centred;
    };
    // A short title must stay centred; a long title beside a long back title may move off centre
    // to fit; a long title without a right button may use the right side.
    const Case cases[] = {
        { "short title", "Back", "Notes", true, true },
        { "long title beside a long back button", "Quelvarin", "Adobe Acrobat", true, false },
        { "long title without a right button", "Instructions", "Requirements", false, false },
    };
    auto bar = navigation->navigationBar();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root->setTitle(c.below);
        auto screen = std::make_shared<LoggingScreen>(c.title, log);
        // An Edit item with no action only takes room on the right.
        if (c.rightButton)
            screen->navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Edit, nullptr));
        navigation->pushViewController(screen, false);
        driver().runPending();
        bar->layoutIfNeeded();
        const QRectF title = bar->titleLabel()->frame();
        // Half a point of slack for rounding: the frame must be at least as wide as the title's
        // unconstrained size.
        EXPECT_GE(title.width() + 0.5, bar->titleLabel()->sizeThatFits(QSizeF(1000, 44)).width()) << "the whole title shows";
        EXPECT_GE(title.left(), bar->backButton()->frame().right());
        if (bar->rightView()) {
            EXPECT_LE(title.right(), bar->rightView()->frame().left());
        }
        if (c.centred) {
            EXPECT_NEAR(title.center().x(), bar->bounds().center().x(), 0.5);
        }
        // Each case pops its screen, so the next push starts above the root again, retitled for
        // that case.
        navigation->popViewControllerAnimated(false);
        driver().runPending();
    }

    // A title view narrowed beside a wide button grows back when the button goes.
    root->setTitle("A");
    // An untitled screen whose title spot holds a 200-wide text field.
    auto editor = std::make_shared<LoggingScreen>("", log);
    auto field = std::make_shared<TextField>(QRectF(0, 0, 200, 30));
    editor->navigationItem()->setTitleView(field);
    navigation->pushViewController(editor, false);
    driver().runPending();
    editor->navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>("Save Changes", BarButtonItemStyle::Done));
    bar->layoutIfNeeded();
    // The wide Done item narrows the field below its own width so it ends before the button.
    EXPECT_LT(field->frame().width(), 200);
    EXPECT_LE(field->frame().right(), bar->rightView()->frame().left());
    editor->navigationItem()->setRightBarButtonItem(nullptr);
    bar->layoutIfNeeded();
    // Once the right button is gone the field is back to exactly 200.
    EXPECT_EQ(field->frame().width(), 200);
}

TEST_F(NavigationTest, aTitleFieldKeepsEditingWhileTheBarButtonsChange)
{
    auto field = std::make_shared<TextField>(QRectF(0, 0, 190, 35));
    root->navigationItem()->setTitleView(field);
    // Runs pending work so the field is in the bar before it is tapped.
    driver().runPending();
    driver().tap(*field);
    ASSERT_TRUE(field->isFirstResponder());
    root->navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, [](BarButtonItem&) { }));
    root->navigationItem()->setLeftBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel, [](BarButtonItem&) { }));
    EXPECT_TRUE(field->isFirstResponder());
    // After both items change, the field stays first responder and stays a subview of the bar, so
    // the typing below still reaches it.
    EXPECT_EQ(field->superview(), navigation->navigationBar());
    driver().typeText("diary");
    EXPECT_EQ(field->text(), "diary");
}

TEST_F(NavigationTest, aScreenMayPopItselfFromItsOwnButtonAndGoAway)
{
    std::weak_ptr<LoggingScreen> weak;
    {
        auto second = std::make_shared<LoggingScreen>("B", log);
        weak = second;
        std::weak_ptr<NavigationController> weakNavigation = navigation;
        // The action holds the controller weakly, so the screen's own item does not keep the
        // controller alive through a cycle.
        second->navigationItem()->setLeftBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel, [weakNavigation](BarButtonItem&) {
            if (auto nav = weakNavigation.lock())
                nav->popViewControllerAnimated(true);
        }));
        // The local pointer ends with this block, leaving the stack as the screen's only owner.
        navigation->pushViewController(second, false);
    }
    driver().runPending();
    auto cancel = navigation->navigationBar()->leftView();
    ASSERT_TRUE(cancel);
    driver().tap(*cancel);
    // Drops the test's reference to the button before the slide ends, so only the controller's
    // state decides whether the screen goes.
    cancel.reset();
    driver().advance(1);
    EXPECT_TRUE(weak.expired()) << "released once the slide is over";
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(NavigationTest, toolbarShowsTheTopScreensItemsWithFlexibleSpaces)
{
    navigation->setToolbarHidden(false);
    int pressed = 0;
    auto action = [&](BarButtonItem&) { ++pressed; };
    // Each flexible space is a separate item, so every call makes a new one.
    auto flexible = [] { return std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace); };
    auto trash = std::make_shared<BarButtonItem>(BarButtonSystemItem::Trash, action);
    auto play = std::make_shared<BarButtonItem>(BarButtonSystemItem::Play, action);
    trash->setStyle(BarButtonItemStyle::Plain);
    // Three flexible spaces share the free width, so trash's centre must sit as far from the left
    // edge as play's sits from the right.
    root->setToolbarItems({ flexible(), trash, flexible(), play, flexible() });
    driver().runPending();
    auto toolbar = navigation->toolbar();
    EXPECT_FALSE(toolbar->isHidden());
    // The toolbar takes the bottom 44 points of 460, starting at 416; the root's view keeps 372
    // between the bars.
    EXPECT_EQ(toolbar->frame(), QRectF(0, 416, 320, 44));
    EXPECT_EQ(root->view()->frame(), QRectF(0, 44, 320, 372)) << "between the bars";
    auto trashView = toolbar->viewForItem(trash.get());
    auto playView = toolbar->viewForItem(play.get());
    ASSERT_TRUE(trashView && playView);
    EXPECT_NEAR(trashView->frame().center().x() - 0, 320 - playView->frame().center().x(), 1.0) << "spaces share the rest evenly";
    driver().tap(*playView);
    EXPECT_EQ(pressed, 1);
    play->setEnabled(false);
    driver().tap(*toolbar->viewForItem(play.get()));
    EXPECT_EQ(pressed, 1) << "a disabled item does nothing";

    auto second = std::make_shared<LoggingScreen>("B", log);
    navigation->pushViewController(second, false);
    // B sets no toolbar items, so the toolbar is empty after the push.
    EXPECT_TRUE(toolbar->items().empty()) << "each screen brings its own items";
}

TEST_F(NavigationTest, barStylesChangeTheLookAndTranslucentBarsLetContentUnder)
{
    auto bar = navigation->navigationBar();
    bar->setBarStyle(BarStyle::Black);
    // An opaque black bar keeps content below it at 44; the translucent style lets it start at 0.
    navigation->view()->layoutIfNeeded();
    EXPECT_EQ(root->view()->frame().top(), 44);
    bar->setBarStyle(BarStyle::BlackTranslucent);
    // layoutContent is called directly to apply the style change.
    navigation->layoutContent();
    EXPECT_EQ(root->view()->frame().top(), 0);
    navigation->setNavigationBarHidden(true);
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(NavigationTest, modalPresentationCoversAndUncoversWithTheLifecycle)
{
    auto modal = std::make_shared<LoggingScreen>("M", log);
    bool presented = false;
    root->presentViewController(modal, true, [&] { presented = true; });
    // On present the modal loads and gets its will-appear before the presenter's will-disappear,
    // the reverse of a push.
    EXPECT_EQ(log, (Log { "M didLoad", "M willAppear", "A willDisappear" }));
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root);
    driver().advance(ViewController::modalTransitionDuration);
    EXPECT_TRUE(presented);
    // The transition adds the two did-calls, five entries in all; their order is not checked.
    EXPECT_EQ(log.size(), 5u);
    // The modal covers the whole application frame, the bar's area included.
    EXPECT_EQ(modal->view()->frame(), QRectF(0, 20, 320, 460));

    log.clear();
    modal->dismissModalViewControllerAnimated(false);
    // Without animation the dismiss runs all four calls at once, will-calls before did-calls.
    EXPECT_EQ(log, (Log { "M willDisappear", "A willAppear", "M didDisappear", "A didAppear" }));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(modal->view()->superview());
}

TEST_F(NavigationTest, memoryWarningUnloadsOnlyViewsOffTheScreen)
{
    auto second = std::make_shared<LoggingScreen>("B", log);
    navigation->pushViewController(second, false);
    log.clear();
    Application::shared().simulateMemoryWarning();
    // Only A, covered by B, unloads; the screen that shows keeps its view.
    EXPECT_EQ(log, (Log { "A didUnload" }));
    EXPECT_FALSE(root->isViewLoaded());
    EXPECT_TRUE(second->isViewLoaded());
    log.clear();
    navigation->popViewControllerAnimated(false);
    // Popping back reloads A's view before any lifecycle call.
    EXPECT_EQ(log, (Log { "A didLoad", "B willDisappear", "A willAppear", "B didDisappear", "A didAppear" }));
}

TEST_F(UiTest, editButtonItemTogglesEditing)
{
    auto controller = std::make_shared<ViewController>();
    auto item = controller->editButtonItem();
    // The item starts titled Edit; one press turns editing on and makes the item a Done-styled
    // button titled Done.
    EXPECT_EQ(item->title(), "Edit");
    item->press();
    EXPECT_TRUE(controller->isEditing());
    EXPECT_EQ(item->title(), "Done");
    EXPECT_EQ(item->style(), BarButtonItemStyle::Done);
}

TEST_F(UiTest, rootViewControllerOfTheWindowFillsTheApplicationFrame)
{
    Log log;
    auto root = std::make_shared<LoggingScreen>("R", log);
    window->setRootViewController(root);
    // Setting the root controller loads it and makes it appear at once, with no pending work run.
    EXPECT_EQ(log, (Log { "R didLoad", "R willAppear", "R didAppear" }));
    EXPECT_EQ(root->view()->frame(), QRectF(0, 20, 320, 460));
    EXPECT_EQ(root->view()->window(), window);
}
