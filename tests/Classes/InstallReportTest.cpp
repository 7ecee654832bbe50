/*
 * Checks how InstallReport builds its redeem request from three settings (a base address, a store
 * identifier and a numeric secret), and that send() fails both when any setting is missing and
 * when nothing listens at the address.
 */
#include "Classes/InstallReport.h"

#include <QTcpServer>
#include <gtest/gtest.h>

TEST(InstallReport, digestIsTheUpperCaseMd5OfIdentifierAndSecret)
{
    // The settings are, in order, base address, store identifier and secret. The expected digest
    // is a fixed literal for this argument and secret 4242.
    InstallReport report({ "https://reports.invalid/base/", "12345", 4242 });
    auto digest = report.hashedUUIDandAppSecret("abc0");
    EXPECT_EQ(digest, "12D2764FF4ABB62A8DD3B5319A364DE7");

    // The query adds redeem.php to the base address, which already ends in a slash, and carries
    // the argument, the store identifier and the digest.
    EXPECT_EQ(report.requestURL("abc0"),
        "https://reports.invalid/base/redeem.php?uuid=abc0&appid=12345&k=12D2764FF4ABB62A8DD3B5319A364DE7");
}

TEST(InstallReport, nothingIsSentWithoutEverySetting)
{
    struct Case {
        const char* name;
        InstallReport::Settings settings;
    };
    const Case cases[] {
        { "no address", { "", "12345", 7 } },
        { "no store identifier", { "https://reports.invalid/", "", 7 } },
        { "no secret", { "https://reports.invalid/", "12345", std::nullopt } },
    };
    for (auto& row : cases) {
        SCOPED_TRACE(row.name);
        InstallReport report(row.settings);
        EXPECT_EQ(report.requestURL("abc0"), std::nullopt);
        EXPECT_FALSE(report.send());
    }
}

TEST(InstallReport, refusedConnectionIsAFailureNotAHang)
{
    // A port that was just free: nothing listens there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    auto port = probe.serverPort();
    // Closing the probe leaves the port free, so the connection is refused at once.
    probe.close();
    InstallReport report({ "http://127.0.0.1:" + std::to_string(port) + "/", "12345", 7 });
    EXPECT_FALSE(report.send());
}
