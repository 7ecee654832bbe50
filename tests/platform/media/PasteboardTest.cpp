/*
 * Checks that data set under a type name reads back unchanged under that name and is also offered
 * on the system clipboard under its MIME type, while another type name reads as empty.
 */
#include "platform/media/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

TEST(Pasteboard, keepsTheTypeNameAndTheRealMimeType)
{
    const char pngSignature[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
    // sizeof counts the literal's terminating NUL, which the minus one drops; the embedded NULs
    // stay because the bytes are taken as a range.
    Value::Data bytes(pngSignature, pngSignature + sizeof pngSignature - 1);
    Pasteboard::setData(bytes, "public.png");
    EXPECT_EQ(Pasteboard::dataForPasteboardType("public.png"), bytes);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("image/png"));
    EXPECT_EQ(Pasteboard::dataForPasteboardType("com.apple.quicktime-movie"), std::nullopt);
}
