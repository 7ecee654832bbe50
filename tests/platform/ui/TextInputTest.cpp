/*
 * Drives text fields, text views, search bars and a picker through the test driver's simulated
 * taps, typing and drags, or through HostKeyboard's host key events. Each test checks the
 * resulting text, selection, delegate calls and keyboard notifications. The small recorder classes
 * at the top implement the delegate and data source interfaces and log each call as a string, pair
 * or counter, so a test can compare a whole sequence at once. Every view is added to the fixture's
 * window before it is tapped or made first responder, and the looping tests resign and remove each
 * view before the next case reuses the window.
 */
#include "HostKeyboard.h"
#include "UiTestFixture.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/BarButton.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <functional>

namespace {

// Logs each editing callback in order and can turn down one chosen replacement text, so tests see
// both what a field proposes and how it acts on a refusal.
class FieldDelegate : public TextFieldDelegate {
public:
    std::vector<std::string> events;
    // A proposed replacement equal to this string is refused; the proposal is still logged before
    // the answer is given.
    std::string refuse;
    bool textFieldShouldChangeCharactersInRange(TextField&, const TextRange& range, const std::string& text) override
    {
        // The entry reads "change location+length 'text'". For example, typing " you" with the
        // cursor after "Hi" logs "change 2+0 ' you'".
        events.push_back("change " + std::to_string(range.location) + "+" + std::to_string(range.length) + " '" + text + "'");
        return text != refuse;
    }
    void textFieldDidBeginEditing(TextField&) override { events.push_back("begin"); }
    void textFieldDidEndEditing(TextField&) override { events.push_back("end"); }
    bool textFieldShouldReturn(TextField&) override
    {
        events.push_back("return");
        return true;
    }
};

// Counts textViewDidChange calls so a test can tell user edits from text set by code.
class NotesDelegate : public TextViewDelegate {
public:
    int changes { 0 };
    void textViewDidChange(TextView&) override { ++changes; }
};

// Serves one wheel of 60 rows titled "1 s" to "60 s" and records each selection as a (row,
// component) pair. It is both the data source and the delegate of the same picker.
class Wheels : public PickerViewDataSource, public PickerViewDelegate {
public:
    std::vector<std::pair<int, int>> selections;
    int numberOfComponentsInPickerView(PickerView&) override { return 1; }
    int numberOfRowsInComponent(PickerView&, int) override { return 60; }
    std::string titleForRow(PickerView&, int row, int) override { return std::to_string(row + 1) + " s"; }
    void didSelectRow(PickerView&, int row, int component) override { selections.push_back({ row, component }); }
};

}

TEST_F(UiTest, tappingAFieldShowsTheKeyboardAndTypingEditsThroughTheDelegate)
{
    auto field = std::make_shared<TextField>(QRectF(10, 60, 300, 31));
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    auto delegate = std::make_shared<FieldDelegate>();
    field->setDelegate(delegate);
    window->addSubview(field);
    int changed = 0;
    field->addTarget(ControlEventEditingChanged, [&](Control&) { ++changed; });
    std::vector<std::string> keyboard;
    // Records the y of the keyboard's end frame, read as the second element of the frame array in
    // the user info. If that element is not a real number, -1 is recorded.
    auto willShow = NotificationCenter::defaultCenter().addObserver(Keyboard::willShowNotification, [&](const Notification& n) {
        keyboard.push_back("show " + std::to_string(int(n.userInfo.find(Keyboard::frameEndKey)->asArray()->at(1).asReal().value_or(-1))));
    });
    auto didHide = NotificationCenter::defaultCenter().addObserver(Keyboard::didHideNotification, [&](const Notification&) { keyboard.push_back("hide"); });

    field->setText("Hi");
    EXPECT_EQ(changed, 0) << "text from code reports nothing";
    driver().tap(*field);
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(Keyboard::isVisible());
    // The frame's y is 264, so the observer must have logged the same value as "show 264".
    EXPECT_EQ(Keyboard::frame(), QRectF(0, 264, 320, 216));
    EXPECT_EQ(keyboard, std::vector<std::string> { "show 264" });

    // The "!" edit is logged but refused, so the text stays "Hi". Then " you" is accepted at
    // location 2, giving "Hi you", and delete asks to replace 5+1 with '', leaving "Hi yo". Only
    // those two accepted edits fire EditingChanged, hence the count of 2.
    delegate->refuse = "!";
    driver().typeText("!");
    driver().typeText(" you");
    driver().pressDelete();
    EXPECT_EQ(field->text(), "Hi yo");
    EXPECT_EQ(changed, 2) << "the refused edit is not reported";
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "begin", "change 2+0 '!'", "change 2+0 ' you'", "change 5+1 ''" }));
    driver().pressReturn();
    EXPECT_EQ(delegate->events.back(), "return");

    field->resignFirstResponder();
    driver().runPending();
    EXPECT_FALSE(Keyboard::isVisible());
    EXPECT_EQ(keyboard.back(), "hide");
    EXPECT_EQ(delegate->events.back(), "end");
    driver().typeText("x");
    EXPECT_EQ(field->text(), "Hi yo") << "typing goes nowhere without a first responder";
}

TEST_F(UiTest, movingBetweenFieldsKeepsTheKeyboardUpAndItsKeysType)
{
    auto first = std::make_shared<TextField>(QRectF(10, 60, 300, 31));
    auto second = std::make_shared<TextField>(QRectF(10, 100, 300, 31));
    window->addSubview(first);
    window->addSubview(second);
    int hides = 0;
    // Counting willHide shows that moving first responder from one field to the next does not hide
    // and reshow the keyboard.
    auto observer = NotificationCenter::defaultCenter().addObserver(Keyboard::willHideNotification, [&](const Notification&) { ++hides; });
    driver().tap(*first);
    driver().tap(*second);
    EXPECT_TRUE(second->isFirstResponder());
    EXPECT_FALSE(first->isEditing());
    EXPECT_EQ(hides, 0);
    ASSERT_TRUE(Keyboard::window());
    // Finds the on-screen key titled "q" among the keyboard window's button subviews, so the tap
    // goes through a real key rather than typeText.
    std::shared_ptr<Button> q;
    for (auto& view : Keyboard::window()->subviews())
        if (auto key = std::dynamic_pointer_cast<Button>(view); key && key->currentTitle() == "q")
            q = key;
    ASSERT_TRUE(q);
    driver().tap(*q);
    EXPECT_EQ(second->text(), "q");
}

TEST_F(UiTest, deleteRemovesWholeCharactersAndTheClearButtonEmptiesTheField)
{
    auto field = std::make_shared<TextField>(QRectF(10, 60, 300, 31));
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    window->addSubview(field);
    driver().tap(*field);
    driver().typeText("a\xF0\x9F\x98\x80"); // "a" and an emoji outside the basic plane
    // One delete must take the whole emoji, not part of its encoding, leaving "a".
    driver().pressDelete();
    EXPECT_EQ(field->text(), "a");
    // The rect's centre is passed through screenPoint together with the field to get the point to
    // tap.
    QRectF clear = field->clearButtonRect();
    ASSERT_FALSE(clear.isEmpty());
    driver().tapAt(TestDriver::screenPoint(*field, clear.center()));
    EXPECT_EQ(field->text(), "");
}

TEST_F(UiTest, everyCharacterTypedThroughTheWindowHostReachesTheFieldAndBackspaceTakesItWhole)
{
    const std::string palm = "\xF0\x9F\x8C\xB4"; // U+1F334, a surrogate pair
    const std::string family = "👨‍👩‍👧"; // three emoji joined by zero-width joiners
    const std::string flag = "🇫🇷";
    const std::string accented = "e\xCC\x81"; // e and a combining accent
    // Each kind builds a fresh view and reads its text back, so one key sequence runs against all
    // three editable views.
    struct Kind {
        const char* name;
        std::function<std::shared_ptr<View>()> make;
        std::function<std::string(View&)> text;
    };
    const Kind kinds[] = {
        { "text field", [] { return std::make_shared<TextField>(QRectF(10, 60, 300, 31)); },
            [](View& view) { return static_cast<TextField&>(view).text(); } },
        { "text view", [] { return std::make_shared<TextView>(QRectF(0, 40, 320, 200)); },
            [](View& view) { return static_cast<TextView&>(view).text(); } },
        { "search bar", [] { return std::make_shared<SearchBar>(); },
            [](View& view) { return static_cast<SearchBar&>(view).text(); } },
    };
    HostKeyboard keys(driver());
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        auto view = kind.make();
        window->addSubview(view);
        ASSERT_TRUE(view->becomeFirstResponder());
        keys.type("a");
        keys.type(palm.c_str());
        // Tab, Escape and Delete are sent as key presses carrying their control characters. The
        // expectation below requires that none of them add text.
        keys.press(Qt::Key_Tab, QStringLiteral("\t"));
        keys.press(Qt::Key_Escape, QStringLiteral("\x1b"));
        keys.press(Qt::Key_Delete, QStringLiteral("\x7f"));
        keys.type(family.c_str());
        keys.type(flag.c_str());
        keys.type(accented.c_str());
        EXPECT_EQ(kind.text(*view), "a" + palm + family + flag + accented) << "control keys type nothing";
        // Each backspace must remove exactly the last user-visible character. It takes the
        // accented e (e plus its combining accent) first, then the flag, then the joined family,
        // then the palm, leaving "a".
        for (const std::string& left : { "a" + palm + family + flag, "a" + palm + family, "a" + palm, std::string("a") }) {
            keys.backspace();
            EXPECT_EQ(kind.text(*view), left) << "no half of a character stays";
        }
        view->resignFirstResponder();
        view->removeFromSuperview();
    }
}

TEST_F(UiTest, pastedAndTypedLineBreaksTakeTheViewsLineBreakAndBecomeSpacesInAField)
{
    // A paste of every kind of line break, then Return, through the window host's keys.
    const char* pasted = "one\ntwo\r\nthree\rfour";
    struct Case {
        const char* name;
        std::function<std::shared_ptr<View>()> make;
        std::string expected;
    };
    // Returns a factory rather than a view, so each case gets a fresh TextView set to its own
    // line-break mode.
    auto textView = [](LineBreak lineBreak) {
        return [lineBreak] {
            auto view = std::make_shared<TextView>(QRectF(0, 40, 320, 200));
            view->setLineBreak(lineBreak);
            return std::static_pointer_cast<View>(view);
        };
    };
    // The paste mixes LF, CR LF and CR, and Return adds one more break at the end. AsInserted
    // keeps each break as it came and Return adds LF. LineFeed and CarriageReturnLineFeed rewrite
    // all four breaks to one form. A text field turns each break, CR LF included, into a single
    // space, and Return adds nothing there.
    for (const Case& c : {
             Case { "text view taking line breaks as they come", textView(LineBreak::AsInserted), "one\ntwo\r\nthree\rfour\n" },
             Case { "text view with LF", textView(LineBreak::LineFeed), "one\ntwo\nthree\nfour\n" },
             Case { "text view with CR LF", textView(LineBreak::CarriageReturnLineFeed), "one\r\ntwo\r\nthree\r\nfour\r\n" },
             Case { "text field", [] { return std::make_shared<TextField>(QRectF(10, 60, 300, 31)); }, "one two three four" },
         }) {
        SCOPED_TRACE(c.name);
        HostKeyboard keys(driver());
        auto view = c.make();
        window->addSubview(view);
        ASSERT_TRUE(view->becomeFirstResponder());
        keys.paste(pasted);
        keys.pressReturn();
        // The case list stores only a View factory, so the text is read through the concrete type.
        if (auto field = std::dynamic_pointer_cast<TextField>(view))
            EXPECT_EQ(field->text(), c.expected);
        else
            EXPECT_EQ(std::static_pointer_cast<TextView>(view)->text(), c.expected);
        view->resignFirstResponder();
        view->removeFromSuperview();
    }
}

// Lets gtest print a TextRange as {location, length} in failure messages from the range
// comparisons below.
void PrintTo(const TextRange& range, std::ostream* out) { *out << "{" << range.location << ", " << range.length << "}"; }

TEST_F(UiTest, theCursorNeverStandsInsideACrLfSoTypingThereKeepsItWhole)
{
    auto notes = std::make_shared<TextView>(QRectF(0, 0, 320, 200));
    window->addSubview(notes);
    // In "ab\r\ncd" the CR is at index 2 and the LF at 3, so location 3 falls between them.
    notes->setText("ab\r\ncd");
    struct Case {
        const char* name;
        TextRange asked;
        TextRange given;
    };
    // A cursor at 3 moves back to 2. A selection ending at 3 is cut to end at 2, and one starting
    // at 3 is widened back to 2, so {3, 3} becomes {2, 4} and still ends at 6. Positions 2 and 4
    // are left alone.
    for (const Case& c : {
             Case { "a cursor between CR and LF", { 3, 0 }, { 2, 0 } },
             Case { "a selection that ends there", { 0, 3 }, { 0, 2 } },
             Case { "a selection that starts there", { 3, 3 }, { 2, 4 } },
             Case { "a cursor before the CR", { 2, 0 }, { 2, 0 } },
             Case { "a cursor after the LF", { 4, 0 }, { 4, 0 } },
         }) {
        SCOPED_TRACE(c.name);
        notes->setSelectedRange(c.asked);
        EXPECT_EQ(notes->selectedRange(), c.given);
    }
    ASSERT_TRUE(notes->becomeFirstResponder());
    // Asking for 3 again yields 2, so "!" goes before the CR, giving "ab!\r\ncd". The following
    // delete removes that "!".
    notes->setSelectedRange({ 3, 0 });
    driver().typeText("!");
    EXPECT_EQ(notes->text(), "ab!\r\ncd");
    driver().pressDelete();
    // From location 4, just after the LF, one delete must remove both the CR and the LF.
    notes->setSelectedRange({ 4, 0 });
    driver().pressDelete();
    EXPECT_EQ(notes->text(), "abcd") << "one delete takes the line break whole";
}

TEST_F(UiTest, aTapAnywhereInALineOfEmojiPutsTheCursorBetweenWholeCharacters)
{
    auto notes = std::make_shared<TextView>(QRectF(0, 0, 320, 200));
    notes->setFont(Font::systemFont(16));
    window->addSubview(notes);
    // Four emoji outside the basic plane, alternating the two used above. Each takes two UTF-16
    // units in plainText, so a cursor at an odd index would split one.
    notes->setText("\xF0\x9F\x8C\xB4\xF0\x9F\x98\x80\xF0\x9F\x8C\xB4\xF0\x9F\x98\x80");
    const QString text = notes->plainText();
    // Taps every 1.5 points across the first 100 points of the line, at a fixed height just below
    // the top inset.
    for (double x = TextView::textInset; x < TextView::textInset + 100; x += 1.5) {
        driver().tapAt(QPointF(x, TextView::textInset + 8));
        const int cursor = notes->selectedRange().location;
        // A cursor index that points at a low surrogate would sit between the two halves of a
        // pair.
        EXPECT_FALSE(cursor > 0 && cursor < text.size() && text[cursor].isLowSurrogate()) << "at x " << x;
    }
}

TEST_F(UiTest, textViewReportsOnlyUserEditsAndPlacesTheCursorWhereTapped)
{
    auto notes = std::make_shared<TextView>(QRectF(0, 0, 320, 200));
    notes->setFont(Font::systemFont(16));
    auto delegate = std::make_shared<NotesDelegate>();
    notes->setDelegate(delegate);
    window->addSubview(notes);
    notes->setText("first line");
    EXPECT_EQ(delegate->changes, 0);
    // A tap just inside the text inset, before the first glyph, must make the view first responder
    // with the cursor at 0.
    driver().tapAt(QPointF(TextView::textInset + 1, TextView::textInset + 5));
    ASSERT_TRUE(notes->isFirstResponder());
    EXPECT_EQ(notes->selectedRange(), (TextRange { 0, 0 })) << "the cursor goes where the finger was";
    driver().typeText(">");
    // ">" and Return each count as one user edit, so changes goes from 0 to 2, while setText
    // counted nothing.
    driver().pressReturn();
    EXPECT_EQ(notes->text(), ">\nfirst line");
    EXPECT_EQ(delegate->changes, 2);
    // Range {1, 1} covers the "\n" typed by Return.
    notes->setSelectedRange({ 1, 1 });
    driver().pressDelete();
    EXPECT_EQ(notes->text(), ">first line") << "a selection is deleted whole";
    // Thirty line breaks push the content past the 200-point frame, so the view must scroll to
    // keep the caret visible.
    for (int i = 0; i < 30; ++i)
        driver().typeText("\n");
    EXPECT_GT(notes->contentSize().height(), 200);
    EXPECT_GT(notes->contentOffset().y(), 0) << "the caret stays in view";
    // Making the view read-only also gives up first responder.
    notes->setEditable(false);
    EXPECT_FALSE(notes->isFirstResponder());
}

TEST_F(UiTest, pickerSelectsByDragAndByTapAndNotFromCode)
{
    // The frame is made with zero height, and the check below expects PickerView::height once the
    // picker is in the window.
    auto picker = std::make_shared<PickerView>(QRectF(0, 264, 320, 0));
    auto wheels = std::make_shared<Wheels>();
    picker->setDataSource(wheels);
    picker->setDelegate(wheels);
    picker->setShowsSelectionIndicator(true);
    window->addSubview(picker);
    EXPECT_EQ(picker->frame().height(), PickerView::height);
    // Selecting from code sets row 4 but must not reach didSelectRow, so selections stays empty.
    picker->selectRow(4, 0, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), 4);
    EXPECT_TRUE(wheels->selections.empty());

    QPointF middle = TestDriver::screenPoint(*picker);
    // Dragging 88 points up in 6 steps over 0.3 seconds is expected to move the wheel two rows,
    // from 4 to 6.
    driver().drag(middle, middle + QPointF(0, -88), 6, 0.3);
    EXPECT_EQ(picker->selectedRowInComponent(0), 6) << "two rows on";
    // A tap one row height above the middle selects the row shown there, 5.
    driver().tapAt(middle + QPointF(0, -PickerView::defaultRowHeight));
    EXPECT_EQ(picker->selectedRowInComponent(0), 5) << "the row above the middle";
    // This drag goes far past the top, but the wheel must stop at row 0.
    driver().drag(middle, middle + QPointF(0, 2000), 6, 0.3);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0) << "no row before the first";
    // Each user selection is reported exactly once, in order, all in component 0.
    EXPECT_EQ(wheels->selections, (std::vector<std::pair<int, int>> { { 6, 0 }, { 5, 0 }, { 0, 0 } }));
}

namespace {
// Logs each search bar callback; the search entry includes the bar's text at the moment the button
// is clicked.
class SearchRecorder : public SearchBarDelegate {
public:
    std::vector<std::string> events;
    void searchBarTextDidBeginEditing(SearchBar&) override { events.push_back("begin"); }
    void searchBarTextDidChange(SearchBar&, const std::string& text) override { events.push_back("text " + text); }
    void searchBarSearchButtonClicked(SearchBar& bar) override { events.push_back("search " + bar.text()); }
    void searchBarCancelButtonClicked(SearchBar&) override { events.push_back("cancel"); }
};
}

TEST_F(UiTest, searchBarReportsTypingSearchAndCancel)
{
    auto bar = std::make_shared<SearchBar>();
    bar->setBarStyle(BarStyle::Black);
    bar->setShowsCancelButton(true);
    auto recorder = std::make_shared<SearchRecorder>();
    bar->setDelegate(recorder);
    window->addSubview(bar);
    EXPECT_TRUE(bar->becomeFirstResponder());
    driver().typeText("ab");
    driver().pressReturn();
    // The cancel button exists because setShowsCancelButton(true) was called; tapping it gives the
    // last log entry.
    driver().tap(*bar->cancelButton());
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "begin", "text ab", "search ab", "cancel" }));
}

TEST_F(UiTest, disablingAFieldEndsItsEditingAndKeepsItsLook)
{
    auto field = std::make_shared<TextField>(QRectF(10, 60, 300, 31));
    field->setText("Holiday 2026");
    auto delegate = std::make_shared<FieldDelegate>();
    field->setDelegate(delegate);
    window->addSubview(field);
    driver().tap(*field);
    ASSERT_TRUE(field->isEditing());
    field->setEnabled(false);
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(delegate->events.back(), "end");

    // The disabled rendering is captured first and compared with the re-enabled one, so any change
    // of look on disabling fails the test.
    const QImage disabled = Renderer::snapshot(*field);
    field->setEnabled(true);
    EXPECT_EQ(Renderer::snapshot(*field), disabled) << "a disabled field must not draw its text greyed out";
    driver().tap(*field);
    EXPECT_TRUE(field->isEditing()) << "an enabled field edits again";
}

TEST_F(UiTest, aFieldNotBeingEditedCutsLongTextAtAWholeCharacterWithAnEllipsis)
{
    // U+2026, the single-character ellipsis that a cut text must end with.
    const QString ellipsis(QChar(0x2026));
    struct Row {
        const char* name;
        std::string text;
    };
    // Three texts too wide for a 160-point field: plain words, words built from e plus a combining
    // accent, and joined emoji. The last two let a naive cut land inside a multi-code-point
    // character.
    const Row rows[] = {
        { "letters", "Holiday pictures from the summer we spent by the sea" },
        { "letters with combining accents", [] {
             std::string repeated;
             for (int i = 0; i < 12; ++i)
                 repeated += "e\xCC\x81te\xCC\x81 ";
             return repeated;
         }() },
        { "joined emoji", [] {
             std::string repeated;
             for (int i = 0; i < 16; ++i)
                 repeated += "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
             return repeated;
         }() },
    };
    auto field = std::make_shared<TextField>(QRectF(10, 60, 160, 31));
    window->addSubview(field);
    for (const Row& row : rows) {
        field->setText(row.text);
        const QString full = QString::fromStdString(row.text);
        const QString shown = QString::fromStdString(field->displayedText());
        ASSERT_TRUE(shown.endsWith(ellipsis)) << row.name << ": " << shown.toStdString();
        // kept is the shown text without its ellipsis. It must be a non-empty prefix of the full
        // text.
        const QString kept = shown.chopped(1);
        EXPECT_FALSE(kept.isEmpty()) << row.name;
        EXPECT_TRUE(full.startsWith(kept)) << row.name;
        // A grapheme boundary finder on the full text reports whether the cut index lies between
        // user-visible characters. kept.size() counts UTF-16 units, the same units as the full
        // QString.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, full);
        graphemes.setPosition(int(kept.size()));
        EXPECT_TRUE(graphemes.isAtBoundary()) << row.name << ": cut inside a character";
        // The shown text, ellipsis included, must fit the field's bounds when measured in the
        // field's own font.
        EXPECT_LE(QFontMetricsF(field->font().qfont()).horizontalAdvance(shown), field->bounds().width()) << row.name;
    }

    field->setText("Short");
    EXPECT_EQ(field->displayedText(), "Short") << "text that fits is shown whole";
    field->setText(rows[0].text);
    // Once editing starts, displayedText must return the full text instead of the cut one.
    driver().tap(*field);
    ASSERT_TRUE(field->isEditing());
    EXPECT_EQ(field->displayedText(), rows[0].text) << "while editing the whole text is there and scrolls";
}
