/*
 * Checks that the instructions screen loads its page from a resources folder whose name holds a
 * blank, with a base address that resolves relative links to files beside the page. The fixture
 * keeps the resources folder from when it is built and puts it back in TearDown, so the swap made
 * here does not reach later tests.
 */
#include "tests/Classes/Settings/SettingsTestFixture.h"

#include "Classes/TouchSequence/HelpViewController.h"
#include "platform/web/HtmlContent.h"
#include "platform/web/WebView.h"

#include <QFile>

namespace {

class HelpViewControllerTest : public SettingsTest {
protected:
    void TearDown() override
    {
        Paths::setResourcesDirectory(m_resourcesBefore);
        SettingsTest::TearDown();
    }
    // Read when the fixture is constructed, before the test points resources elsewhere; the real
    // page is also copied from here.
    std::string m_resourcesBefore { Paths::resourcesDirectory() };
};

// The page's folder has a blank in its name: the base address still leads to the files beside it.
TEST_F(HelpViewControllerTest, theInstructionsPageLoadsWithItsFolderAsBaseAddress)
{
    const std::string folder = FileSystem::join(home(), "Help Pages");
    ASSERT_TRUE(FileSystem::createDirectory(folder));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(FileSystem::join(m_resourcesBefore, HelpViewController::kPageName)),
        QString::fromStdString(FileSystem::join(folder, HelpViewController::kPageName))));
    // Only this image's existence is checked later, so one byte of content is enough.
    ASSERT_TRUE(FileSystem::writeAtomically(FileSystem::join(folder, "zones.png"), std::string("x")));
    Paths::setResourcesDirectory(folder);

    showRoot();
    auto help = std::make_shared<HelpViewController>();
    navigation->pushViewController(help, false);
    driver().advance(1.0);
    EXPECT_EQ(help->title(), localizedString("Instructions"));
    auto webView = help->webView();
    ASSERT_TRUE(webView && webView->htmlContent()) << "the page is shown";
    EXPECT_NE(webView->htmlContent()->plainText().find("eight invisible zones"), std::string::npos);

    QString doubled = QString::fromStdString(folder);
    doubled.replace("/", "//").replace(" ", "%20");
    EXPECT_EQ(webView->url().toString(QUrl::FullyEncoded), "file:/" + doubled + "//");
    EXPECT_TRUE(QFile::exists(webView->url().resolved(QUrl("zones.png")).toLocalFile())) << "relative addresses reach the folder";
    saveSnapshotForViewing(driver(), "help-page");
}

}
