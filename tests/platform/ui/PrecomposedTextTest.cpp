/*
 * Checks that text whose letters carry separate combining marks is drawn pixel for pixel like its
 * precomposed form, while every view keeps the characters it was given. The first test builds each
 * kind of view twice from one factory, once per form, and compares snapshots taken at scale 2. The
 * second test types a mark through the host keyboard and checks the caret, selection, taps and
 * Backspace against a text view holding the precomposed text. The third test calls PrecomposedText
 * directly, checking the form it draws and its two-way mapping of positions.
 */
#include "HostKeyboard.h"
#include "UiTestFixture.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PrecomposedText.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <QTextBoundaryFinder>
#include <functional>
#include <set>

namespace {

// A name as a system that decomposes names writes it, and as the same name precomposed.
struct Name {
    const char* name;
    // Only the decomposed string is handed to views and compared with what they keep; the
    // precomposed one is drawn as the reference image.
    std::string decomposed;
    std::string precomposed;
};

// Every Drawing in the first test draws every entry, so a new entry adds a case for each kind of
// view. Some literals are split in two because a hex escape would otherwise also take in a
// following letter such as e.
const Name names[] = {
    { "acute", "Cafe\xCC\x81.txt", "Caf\xC3\xA9.txt" },
    { "two marks on one letter", "Tie\xCC\x82\xCC\x81ng Vie\xCC\xA3\xCC\x82t", "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t" },
    { "marks in a wrapped and truncated line",
        "Re\xCC\x81sume\xCC\x81 de l'anne\xCC\x81" "e, cafe\xCC\x81 cre\xCC\x80me et cre\xCC\x80me bru\xCC\x82le\xCC\x81" "e",
        "R\xC3\xA9sum\xC3\xA9 de l'ann\xC3\xA9" "e, caf\xC3\xA9 cr\xC3\xA8me et cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e" },
    { "decomposed Hangul", "\xE1\x84\x89\xE1\x85\xA1\xE1\x84\x8C\xE1\x85\xB5\xE1\x86\xAB \xE1\x84\x91\xE1\x85\xA9\xE1\x86\xAF\xE1\x84\x83\xE1\x85\xA5",
        "\xEC\x82\xAC\xEC\xA7\x84 \xED\x8F\xB4\xEB\x8D\x94" },
};

// The first word of a text, in UTF-16 units: what the text view selects.
int firstWordLength(const std::string& text) { return int(QString::fromStdString(text).indexOf(' ')); }

// Pairs a factory with an accessor, so one loop can build any kind of view from a string and then
// read back the string that kind stores.
struct Drawing {
    const char* name;
    // Returns a configured view without adding it to a window; the test loop adds it, so both
    // forms are laid out in the same pass.
    std::function<std::shared_ptr<View>(const std::string& text)> make;
    // The text the view keeps, to show that drawing left it as it was.
    std::function<std::string(View&)> text;
};

}

// Wherever a name is drawn, a letter with its marks looks exactly like the precomposed letter,
// while the view keeps the name as it was given.
TEST_F(UiTest, decomposedNamesDrawExactlyAsTheirPrecomposedForm)
{
    // Each entry draws the name in a different setting: a bold label, wrapping and truncation, two
    // labels in one cell, a narrow bordered field, a live selection, and a bar that shows one
    // title twice.
    const Drawing drawings[] = {
        { "label",
            [](const std::string& text) {
                auto label = std::make_shared<Label>(QRectF(0, 0, 300, 24));
                label->setFont(Font::boldSystemFont(18));
                label->setText(text);
                return label;
            },
            [](View& view) { return static_cast<Label&>(view).text(); } },
        { "two-line label cut in its middle",
            [](const std::string& text) {
                // The label is 110 points wide with two lines, so the long third name must wrap
                // and then lose its middle. Where the cut falls depends on measured widths, so the
                // decomposed form must measure exactly like the precomposed one.
                auto label = std::make_shared<Label>(QRectF(0, 0, 110, 40));
                label->setFont(Font::systemFont(15));
                label->setNumberOfLines(2);
                label->setLineBreakMode(LineBreakMode::MiddleTruncation);
                label->setText(text);
                return label;
            },
            [](View& view) { return static_cast<Label&>(view).text(); } },
        { "list cell",
            [](const std::string& text) {
                // Both labels get the text, but the accessor reads back only the main label.
                auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "cell");
                cell->setFrame(QRectF(0, 0, 320, 58));
                cell->textLabel()->setText(text);
                cell->detailTextLabel()->setText(text);
                return cell;
            },
            [](View& view) { return static_cast<TableViewCell&>(view).textLabel()->text(); } },
        { "text field",
            [](const std::string& text) {
                // At 90 points wide, the longer names do not fit the field.
                auto field = std::make_shared<TextField>(QRectF(0, 0, 90, 31));
                field->setBorderStyle(TextBorderStyle::RoundedRect);
                field->setText(text);
                return field;
            },
            [](View& view) { return static_cast<TextField&>(view).text(); } },
        { "text view with its first word selected",
            [](const std::string& text) {
                auto body = std::make_shared<TextView>(QRectF(0, 0, 200, 120));
                body->setFont(Font::systemFont(17));
                body->setText(text);
                // The length is worked out from each form separately. A decomposed first word is
                // longer in UTF-16 units, so its selection spans more units but should highlight
                // the same drawn letters.
                body->setSelectedRange({ 0, firstWordLength(text) });
                return body;
            },
            [](View& view) { return static_cast<TextView&>(view).text(); } },
        { "navigation bar title and back button",
            [](const std::string& text) {
                auto bar = std::make_shared<NavigationBar>();
                // The two items have the same text: per the entry's name, the top item gives the
                // title and the one beneath it gives the back button.
                bar->setItems({ std::make_shared<NavigationItem>(text), std::make_shared<NavigationItem>(text) });
                return bar;
            },
            [](View& view) { return static_cast<NavigationBar&>(view).topItem()->title(); } },
    };
    // Every kind of view is crossed with every name; SCOPED_TRACE names the pair in any failure.
    for (const Drawing& drawing : drawings) {
        for (const Name& name : names) {
            SCOPED_TRACE(std::string(drawing.name) + ", " + name.name);
            auto decomposed = drawing.make(name.decomposed);
            auto precomposed = drawing.make(name.precomposed);
            // Both views are in the window before the pending work runs, so both are prepared the
            // same way before they are snapshotted.
            window->addSubview(decomposed);
            window->addSubview(precomposed);
            driver().runPending();
            // At scale 2, a shift smaller than one point still shows up in the pixels.
            const QImage drawn = Renderer::snapshot(*decomposed, 2.0);
            // QImage equality compares every pixel, so a misplaced mark or a different truncation
            // point fails this check.
            EXPECT_TRUE(drawn == Renderer::snapshot(*precomposed, 2.0));
            // This shows the view did not replace what it stores with the precomposed form it
            // draws.
            EXPECT_EQ(drawing.text(*decomposed), name.decomposed) << "the view keeps the name's own characters";
            // Both views leave the window so the next pair starts from an empty window.
            decomposed->removeFromSuperview();
            precomposed->removeFromSuperview();
        }
    }
}

// Editing a decomposed text: the caret, taps and Backspace count the text's own characters,
// and what is typed is kept as typed.
TEST_F(UiTest, aCombiningMarkTypedOnALetterDrawsOnItAndEditsAsOneCharacter)
{
    auto typed = std::make_shared<TextView>(QRectF(0, 0, 320, 100));
    // The view sits 120 points down so the two views do not overlap in the window.
    auto precomposed = std::make_shared<TextView>(QRectF(0, 120, 320, 100));
    for (const auto& view : { typed, precomposed }) {
        view->setFont(Font::systemFont(17));
        window->addSubview(view);
    }
    const std::string decomposedWord = "cafe\xCC\x81";
    HostKeyboard keys(driver());
    // Asserted because the typed keys only reach the view once it is first responder.
    ASSERT_TRUE(typed->becomeFirstResponder());
    keys.type("cafe");
    // The mark arrives as a key event of its own, after the letter is already in the text, so the
    // view must attach it to the letter before it.
    keys.type("\xCC\x81");
    keys.type(" noir");
    EXPECT_EQ(typed->text(), decomposedWord + " noir") << "the mark is kept as it was typed";
    // The reference view is given its text directly rather than typed.
    precomposed->setText("caf\xC3\xA9 noir");

    // The caret after the word, and the word selected, while each is edited.
    const auto drawnAlike = [&](const TextRange& typedRange, const TextRange& precomposedRange) {
        const auto editedLook = [&](TextView& view, const TextRange& range) {
            EXPECT_TRUE(view.becomeFirstResponder());
            view.setSelectedRange(range);
            driver().runPending();
            return Renderer::snapshot(view, 2.0);
        };
        return editedLook(*typed, typedRange) == editedLook(*precomposed, precomposedRange);
    };
    // The typed word is one unit longer than the reference word, so the caret after the whole word
    // is at 5 in the typed text and at 4 in the reference.
    EXPECT_TRUE(drawnAlike({ 5, 0 }, { 4, 0 })) << "caret after the accented letter";
    EXPECT_TRUE(drawnAlike({ 0, 5 }, { 0, 4 })) << "the word selected";
    // The accented letter starts at 3 in both texts but spans 2 units when typed and 1 when
    // precomposed.
    EXPECT_TRUE(drawnAlike({ 3, 2 }, { 3, 1 })) << "the accented letter selected";

    // A tap never puts the caret between a letter and its mark.
    const QString text = typed->plainText();
    // QTextBoundaryFinder in Grapheme mode marks where whole user-perceived characters begin and
    // end in the typed view's plain text.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    std::set<int> reached;
    // Taps at every point across 60 points of the first line, 8 points below the top inset.
    for (double x = TextView::textInset; x < TextView::textInset + 60; x += 1.0) {
        driver().tapAt(TestDriver::screenPoint(*typed, QPointF(x, TextView::textInset + 8)));
        const int cursor = typed->selectedRange().location;
        // The finder is moved to the caret and asked whether that spot is a boundary; a caret
        // between a letter and its mark would fail.
        characters.setPosition(cursor);
        EXPECT_TRUE(characters.isAtBoundary()) << "at x " << x << ": cursor " << cursor;
        reached.insert(cursor);
    }
    // Checks that a tap can reach 5, so the loop cannot pass just because the caret never got past
    // the letter.
    EXPECT_TRUE(reached.count(5)) << "the place after the accented letter can be tapped";

    // Backspace after the letter takes it with its mark, as it takes a precomposed one.
    typed->setSelectedRange({ 5, 0 });
    keys.backspace();
    // One press removes both units, the letter and its mark.
    EXPECT_EQ(typed->text(), "caf noir");
}

// Only what the font draws better precomposed changes, and positions map both ways.
TEST(PrecomposedTextTest, composesOnlyLettersWithMarksTheFontHasPrecomposed)
{
    const QFont font = Font::systemFont(17).qfont();
    struct Row {
        const char* name;
        QString text;
        QString drawn;
    };
    // In the last three rows the drawn form equals the input: the font has no single glyph for the
    // first, the second mark has no letter to join, and the compatibility characters are kept as
    // written.
    const Row rows[] = {
        { "letter and mark", QString::fromUtf8("Cafe\xCC\x81 noir"), QString::fromUtf8("Caf\xC3\xA9 noir") },
        { "a letter no font has precomposed", QString::fromUtf8("q\xCC\x81"), QString::fromUtf8("q\xCC\x81") },
        { "a mark with no letter before it", QString::fromUtf8("\xCC\x81" "abc"), QString::fromUtf8("\xCC\x81" "abc") },
        { "compatibility characters stay apart", QString::fromUtf8("\xE2\x84\xAB \xEF\xA4\x80"), QString::fromUtf8("\xE2\x84\xAB \xEF\xA4\x80") },
    };
    for (const Row& row : rows)
        EXPECT_EQ(PrecomposedText::drawnForm(row.text, font), row.drawn) << row.name;

    // The expected drawn form is checked first with ASSERT, so the mapping checks below only run
    // against a known drawn string.
    const PrecomposedText twoNames(QString::fromUtf8("e\xCC\x81t\xC3\xA9 e\xCC\x81" "e\xCC\x81"), font);
    ASSERT_EQ(twoNames.drawn(), QString::fromUtf8("\xC3\xA9t\xC3\xA9 \xC3\xA9\xC3\xA9"));
    // Pairs of text positions (UTF-16 units of the input) and drawn positions. Text 0 to 2 maps to
    // drawn 0 to 1, so a letter and its mark take two units and are drawn as one. Then 3→2 and 4→3
    // step one for one, and 5→4, 7→5 and 9→6 each take two text units per drawn unit, so 9 units
    // are drawn as 6.
    const struct {
        int text;
        int drawn;
    } places[] = { { 0, 0 }, { 2, 1 }, { 3, 2 }, { 4, 3 }, { 5, 4 }, { 7, 5 }, { 9, 6 } };
    // Each pair is checked in both directions, so at these boundaries each mapping must exactly
    // undo the other.
    for (const auto& place : places) {
        EXPECT_EQ(twoNames.drawnPosition(place.text), place.drawn) << place.text;
        EXPECT_EQ(twoNames.textPosition(place.drawn), place.text) << place.drawn;
    }
    EXPECT_EQ(twoNames.drawnPosition(1), 0) << "between a letter and its mark is the letter's start";
}
