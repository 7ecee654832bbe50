/*
 * Checks how Font turns face names into installed families. Named faces must map to
 * metric-compatible families, and texts sized for fixed frames must still fit those frames. The
 * family fallback list must cover non-Latin scripts, and the system font must draw emoji with
 * coloured pixels. The fitting cases are table rows fed to a parameterised suite whose test names
 * come from RowNames.
 */
#include "platform/ui/Font.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include "tests/support/RowNames.h"

namespace {

// One row: a face name and size, the text to draw in it, and the width the measured text may not
// exceed; name labels the row.
struct FittingText {
    const char* name;
    const char* font;
    double size;
    const char* text;
    double width;
};

// Texts whose frames were laid out for the phone's faces: drawn in our stand-ins they must fit.
const FittingText fittingTexts[] = {
    { "browser bottom tip", "HelveticaNeue", 12, "Tap and hold an item for more actions", 225 },
    { "browser top tip", "HelveticaNeue", 12, "Tap here for tips", 150 },
};

class NamedFontTest : public ::testing::TestWithParam<FittingText> { };

}

TEST_P(NamedFontTest, textsFitTheFramesLaidOutForThePhoneFaces)
{
    const FittingText& row = GetParam();
    const Font font = Font::named(row.font, row.size);
    // Equal to the frame width still passes; on failure the resolved family is printed to show
    // which face was too wide.
    EXPECT_LE(font.sizeOfString(row.text).width(), row.width) << font.qfont().family().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Frames, NamedFontTest, ::testing::ValuesIn(fittingTexts),
    RowNames());

TEST(FontTest, namedFacesResolveToMetricCompatibleFaces)
{
    for (const char* name : { "Helvetica", "HelveticaNeue", "HelveticaNeue-Bold", "Helvetica-Bold" }) {
        // Only the first family of the fallback list is checked; an empty list gives an empty
        // string here, which fails.
        const QString family = Font::named(name, 14).qfont().families().value(0);
        EXPECT_TRUE(family == "Nimbus Sans" || family == "Liberation Sans") << name << " → " << family.toStdString();
    }
    // The bold suffix must also carry through to the font's weight, not only to the family chosen.
    EXPECT_TRUE(Font::named("HelveticaNeue-Bold", 14).isBold());
}

TEST(FontTest, namesInOtherScriptsHaveAFaceThatDrawsThem)
{
    const Font font = Font::named("HelveticaNeue", 16);
    for (const char* sample : { "照片文件夹", "写真フォルダ", "사진 폴더", "صور العائلة", "תמונות משפחה" }) {
        const QString text = QString::fromUtf8(sample);
        bool covered = false;
        // A sample counts as covered only when a single family in the fallback list has every
        // non-space character; coverage split across several families does not count.
        for (const QString& family : font.qfont().families()) {
            QFont face(family);
            QFontMetricsF metrics(face);
            bool all = true;
            // Spaces are skipped, so a face is not required to hold them for the sample to pass.
            for (const QChar ch : text)
                if (!ch.isSpace() && !metrics.inFont(ch))
                    all = false;
            if (all) {
                covered = true;
                break;
            }
        }
        EXPECT_TRUE(covered) << sample << " would draw as boxes";
    }
}

TEST(FontTest, emojiDrawInColour)
{
    const Font font = Font::systemFont(24);
    for (const char* sample : { "\xF0\x9F\x98\x80", "\xF0\x9F\x8C\xB4", "\xE2\x9D\xA4\xEF\xB8\x8F" }) {
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font.qfont());
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUtf8(sample));
        // The painter is ended before pixels are read, so all drawing has reached the image.
        painter.end();
        // Counts pixels with HSV saturation above 100 of 255; black text on white stays near zero
        // saturation, so more than 20 such pixels means a colour glyph was drawn.
        int coloured = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                coloured += image.pixelColor(x, y).hsvSaturation() > 100 ? 1 : 0;
        EXPECT_GT(coloured, 20) << sample << " is drawn without colour, or not at all";
    }
}
