/*
 * Checks that the device identifier is forty lowercase hex digits and stays the same across calls,
 * that the QUELVARIN_DEVICE_ID variable or an override replaces it, and that md5Hex gives
 * lowercase hex digests. Tests that set the variable or an override clear both before they end.
 */
#include "platform/core/DeviceIdentifier.h"
#include "platform/core/Digest.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <algorithm>

TEST(DeviceIdentifier, isFortyLowercaseHexDigitsAndStable)
{
    // Clearing both the variable and the override first lets the computed identifier show,
    // whatever an earlier test left behind.
    qunsetenv("QUELVARIN_DEVICE_ID");
    DeviceIdentifier::setOverride("");
    std::string identifier = DeviceIdentifier::uniqueIdentifier();
    EXPECT_EQ(identifier.size(), 40u);
    EXPECT_TRUE(std::all_of(identifier.begin(), identifier.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        << identifier;
    DeviceIdentifier::setOverride("");
    EXPECT_EQ(DeviceIdentifier::uniqueIdentifier(), identifier);
}

TEST(DeviceIdentifier, environmentAndOverrideReplaceIt)
{
    qputenv("QUELVARIN_DEVICE_ID", QByteArray("from-environment"));
    DeviceIdentifier::setOverride("");
    EXPECT_EQ(DeviceIdentifier::uniqueIdentifier(), "from-environment");
    DeviceIdentifier::setOverride("0123456789abcdef0123456789abcdef01234567");
    EXPECT_EQ(DeviceIdentifier::uniqueIdentifier(), "0123456789abcdef0123456789abcdef01234567");
    qunsetenv("QUELVARIN_DEVICE_ID");
    DeviceIdentifier::setOverride("");
}

TEST(Digest, md5HexIsLowercaseHex)
{
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The length of three is needed: built from the C string alone, the text would stop at the NUL
    // and hash only "a".
    EXPECT_EQ(md5Hex(std::string("a\0b", 3)), "70350f6027bce3713f6b76473084309b");
}
