/*
 * Exercises TextView and TextDocument on texts of megabytes. The chunked layout must lay out only
 * the chunks that show, and keep the text under a dragging finger steady while estimated heights
 * become real. It must also keep the top line across a width change, and after random edits
 * measure the same as a freshly built document. The fixture shows a text in a fixed frame with a
 * 16-point system font and can scroll to the end until the offset settles. View positions are
 * UTF-16 code units, so lengths are counted through QString.
 */
#include "UiTestFixture.h"

#include "platform/ui/TextDocument.h"
#include "platform/ui/TextView.h"

#include <QString>
#include <random>

namespace {

constexpr size_t mebibyte = 1024 * 1024;

// Paragraphs of words, `lineBreaks` false: one paragraph.
std::string words(size_t size, bool lineBreaks)
{
    // Words of very different widths make wrapped heights hard to estimate; the counter walks the
    // list in order and wraps around.
    static const char* list[] = { "notes", "and", "logs", "Wide", "WWWWWWWW", "of", "every", "length", "x" };
    std::string text;
    size_t word = 0;
    size_t line = 0;
    while (text.size() < size) {
        const std::string next = list[word++ % std::size(list)];
        // The line limit is 50 plus the word counter modulo 40, so it ranges from 50 to 89 and
        // paragraphs differ in length; at word 10 the limit is 60 characters.
        if (lineBreaks && line + next.size() > 50 + (word % 40)) {
            text += '\n';
            line = 0;
        } else if (!text.empty()) {
            // Only the first word of the text and of each new line goes without a leading space.
            text += ' ';
        }
        text += next;
        // Counts the separating space too, so the running count is one past the line's visible
        // length.
        line += next.size() + 1;
    }
    // Cuts to exactly size bytes, which may leave the last word short.
    text.resize(size);
    return text;
}

class LargeTextTest : public UiTest {
protected:
    std::shared_ptr<TextView> showText(const std::string& text)
    {
        auto view = std::make_shared<TextView>(QRectF(0, 20, 320, 460));
        view->setFont(Font::systemFont(16));
        view->setText(text);
        window->addSubview(view);
        // Runs queued work so the first layout has happened before the test inspects it.
        driver().runPending();
        return view;
    }

    static void scrollToEnd(TextView& view)
    {
        // Estimated heights become real as the end is laid out: go on until it rests there.
        for (int pass = 0; pass < 8 && view.contentOffset() != view.maximumContentOffset(); ++pass) {
            view.setContentOffset(view.maximumContentOffset());
            view.layoutIfNeeded();
        }
    }

    // UTF-16 length of the UTF-8 text, the unit that positions and selected ranges use.
    static int length(const std::string& text) { return int(QString::fromStdString(text).size()); }
};

TEST_F(LargeTextTest, aBigTextIsLaidOutOnlyWhereItShowsAndTakesAKeystrokeAtItsEnd)
{
    struct Case {
        const char* name;
        std::string text;
    };
    // A line without spaces is cut between characters (an emoji here takes two code units).
    std::string unbroken;
    // Repeats a fixed piece until the string holds at least 1 MiB of bytes; it has no space for
    // the wrapper to break at.
    while (unbroken.size() < mebibyte)
        unbroken += "QmFzZTY0IGRhdGE\xF0\x9F\x98\x80" "e\xCC\x81";
    // Many short paragraphs over 16 MiB, a single 1 MiB paragraph, and a spaceless 1 MiB line;
    // each case removes its view at the end so the next starts fresh.
    for (const Case& c : { Case { "16 MiB of lines", words(16 * mebibyte, true) }, Case { "one line of 1 MiB", words(mebibyte, false) },
             Case { "one line of 1 MiB without a space", unbroken } }) {
        SCOPED_TRACE(c.name);
        auto view = showText(c.text);
        const ChunkedTextLayout& layout = view->document().layout();
        // Over 100 chunks shows the text was cut up; at most 3 laid out shows only the visible
        // part was measured.
        EXPECT_GT(layout.chunkCount(), 100);
        EXPECT_LE(layout.laidOutChunkCount(), 3) << "the first screen lays out what shows";
        EXPECT_EQ(view->closestPositionToPoint(QPointF(0, 0)), 0);

        scrollToEnd(*view);
        EXPECT_EQ(view->contentOffset(), view->maximumContentOffset());
        EXPECT_LE(layout.laidOutChunkCount(), 8);
        // One point inside the right edge and 4 points above the bottom inset lands past the last
        // character of the last line, so the closest position is the end.
        const QPointF lastLine(view->bounds().width() - 1, view->bounds().bottom() - TextView::textInset - 4);
        EXPECT_EQ(view->closestPositionToPoint(lastLine), length(c.text)) << "the end shows at the bottom";

        driver().tapAt(TestDriver::screenPoint(*view, lastLine));
        ASSERT_TRUE(view->isFirstResponder());
        // The tap leaves an empty selection, length 0, at the UTF-16 end of the text.
        EXPECT_EQ(view->selectedRange(), (TextRange { length(c.text), 0 }));
        driver().typeText("!");
        driver().runPending();
        // text() is UTF-8, so these checks use byte sizes, not the UTF-16 length.
        EXPECT_EQ(view->text().size(), c.text.size() + 1);
        EXPECT_EQ(view->text().compare(0, c.text.size(), c.text), 0);
        EXPECT_EQ(view->text().back(), '!');
        EXPECT_LE(layout.laidOutChunkCount(), ChunkedTextLayout::maximumLaidOutChunks);
        // caretRect is in document coordinates; shifting it by the inset on both axes puts it in
        // the view's coordinates before the containment check.
        const QRectF caret = view->document().caretRect().translated(TextView::textInset, TextView::textInset);
        EXPECT_TRUE(view->bounds().contains(caret)) << "the caret stays in view";
        view->removeFromSuperview();
    }
}

TEST_F(LargeTextTest, whatShowsStaysUnderTheFingerWhileScrollingIntoTextNeverLaidOut)
{
    // Wide words: their real height is well over the estimate.
    auto view = showText(words(mebibyte, true));
    scrollToEnd(*view);
    const QPointF viewOnScreen = TestDriver::screenPoint(*view, view->bounds().topLeft());
    // Turns a screen point into the view's bounds coordinates, which include the scroll offset,
    // and asks which text position lies there.
    auto positionUnder = [&](const QPointF& finger) { return view->closestPositionToPoint(finger - viewOnScreen + view->bounds().topLeft()); };
    // The position at the view's top-left before dragging; the drags should bring earlier text
    // into view.
    const int startTop = positionUnder(viewOnScreen);
    // Drags down the view, one after the other, each in steps of 20 points.
    for (int drag = 0; drag < 12; ++drag) {
        // Each drag starts 100 points in and 60 down and moves 20 points down per step for 16
        // steps, 320 points per drag.
        QPointF finger = viewOnScreen + QPointF(100, 60);
        driver().touchDown(finger);
        int underFinger = -1;
        for (int step = 0; step < 16; ++step) {
            finger += QPointF(0, 20);
            driver().touchMove(finger);
            driver().advance(0.05);
            const int position = positionUnder(finger);
            // Steps 0 and 1 are not checked; from step 2 on, the position under the finger must
            // match the step before, so the text follows the finger even while chunks above are
            // laid out for the first time.
            if (step >= 2) {
                ASSERT_EQ(position, underFinger) << "drag " << drag << ", step " << step;
            }
            underFinger = position;
        }
        driver().touchUp(finger);
        view->setContentOffset(view->contentOffset());
    }
    // Twelve drags of 320 points downward move toward the start, so the top position must be more
    // than 2000 code units earlier.
    EXPECT_LT(positionUnder(viewOnScreen), startTop - 2000) << "the drags went up the text";
}

TEST_F(LargeTextTest, theLineAtTheTopStaysThereWhenTheWidthChanges)
{
    auto view = showText(words(mebibyte, true));
    // 300000 points down a 1 MiB text is far past the first screen, in text that was only
    // estimated until now.
    view->setContentOffset(QPointF(0, 300000));
    view->layoutIfNeeded();
    // One point below the inset, so the point falls on the first visible line.
    const QPointF topLeft(TextView::textInset, TextView::textInset + 1);
    const int top = view->closestPositionToPoint(view->bounds().topLeft() + topLeft);
    ASSERT_GT(top, 10000);
    // As the window turns: wider and lower.
    view->setFrame(QRectF(0, 20, 480, 300));
    view->layoutIfNeeded();
    const int rewrapped = view->closestPositionToPoint(view->bounds().topLeft() + topLeft);
    // After rewrapping, the top position may move back to the start of the new line holding it, by
    // fewer than 100 code units.
    EXPECT_LE(rewrapped, top);
    EXPECT_LT(top - rewrapped, 100) << "the top line holds what it held, wrapped anew";
}

TEST_F(LargeTextTest, editsAcrossChunksKeepTheTextAndLayOutAsAFreshCopyWould)
{
    // Paragraphs only, no paragraph longer than a chunk: the same text must come out the same
    // height however it was cut.
    std::string text = words(64 * 1024, true) + "\n\n";
    TextDocument document;
    document.setFont(Font::systemFont(16));
    // Both documents get the same font and width, so they wrap alike.
    document.setTextWidth(304);
    document.setText(text);
    QString expected = QString::fromStdString(text);
    // The fixed seed 34 makes the 200 edits the same on every run.
    std::mt19937 random(34);
    // The empty insertion makes an edit a pure removal; line ends of both kinds are inserted too.
    const char* insertions[] = { "", "a", "\n", "\r\n", "two\nlines", "\xC3\xA9t\xC3\xA9" };
    for (int edit = 0; edit < 200; ++edit) {
        // Near chunk boundaries most of the time: paragraph ends and the text's ends.
        int location = int(random() % uint32_t(expected.size() + 1));
        if (edit % 3 == 0) {
            const int newline = int(expected.indexOf('\n', location));
            // Every third edit moves to the next newline or the character after it, and with no
            // newline ahead to the end.
            location = newline < 0 ? int(expected.size()) : newline + int(random() % 2);
        }
        // Removes 0 to 5 units, never past the end.
        const int removed = std::min(int(random() % 6), int(expected.size()) - location);
        const std::string inserted = insertions[random() % std::size(insertions)];
        document.replace({ location, removed }, inserted);
        // The QString mirror takes the same edit in the same UTF-16 units, so at the end it must
        // equal the document's text.
        expected.replace(location, removed, QString::fromStdString(inserted));
        // Every 20th edit lays out 200 points either side of the caret, so later edits meet both
        // measured and estimated chunks.
        if (edit % 20 == 0)
            document.layoutRegion(document.caretRect().top() - 200, document.caretRect().top() + 200);
    }
    ASSERT_EQ(document.qtext(), expected);
    TextDocument fresh;
    fresh.setFont(Font::systemFont(16));
    fresh.setTextWidth(304);
    fresh.setText(expected.toStdString());
    // Both documents are laid out fully, so the heights compare real lines, not estimates.
    document.layoutRegion(0, 1e9);
    fresh.layoutRegion(0, 1e9);
    EXPECT_EQ(document.height(), fresh.height());
    const int end = int(expected.size());
    EXPECT_EQ(document.caretRect(end), fresh.caretRect(end));
    // A point far to the right and below the text maps to the end.
    EXPECT_EQ(document.positionAtPoint(QPointF(1e6, document.height() + 10)), end);
}

TEST_F(LargeTextTest, everyCharacterIsKeptAndADeleteTakesAWholeCharacter)
{
    struct Case {
        const char* name;
        const char* text;
        const char* afterDelete;
    };
    // Each delete from the end must take one whole character as the case names it: a CR LF pair at
    // once, a flag in full, a letter together with its combining accent.
    for (const Case& c : {
             Case { "CR LF line ends", "one\r\ntwo\r\n", "one\r\ntwo" },
             Case { "a lone CR", "mac\rline", "mac\rlin" },
             Case { "no-break space and tab", "a\xC2\xA0" "b\tc\xC2\xA0", "a\xC2\xA0" "b\tc" },
             Case { "paragraph separator", "p\xE2\x80\xA9q", "p\xE2\x80\xA9" },
             Case { "emoji", "a\xF0\x9F\x98\x80", "a" },
             Case { "flag", "a\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", "a" },
             Case { "letter and combining accent", "ae\xCC\x81", "a" },
         }) {
        SCOPED_TRACE(c.name);
        auto view = showText(c.text);
        // The text must come back byte for byte, CR and other separators included.
        EXPECT_EQ(view->text(), c.text);
        driver().tap(*view);
        // Puts the caret at the end, in UTF-16 units.
        view->setSelectedRange({ length(c.text), 0 });
        driver().pressDelete();
        EXPECT_EQ(view->text(), c.afterDelete);
        driver().typeText("z");
        EXPECT_EQ(view->text(), std::string(c.afterDelete) + "z");
        // Focus is given up before removal so the next case starts with no first responder.
        view->resignFirstResponder();
        view->removeFromSuperview();
    }
}

}
