#include "Classes/QuelvarinAppDelegate.h"

#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/FileManager.h"
#include "Classes/TouchSequence/EnterTouchSequenceHelper.h"
#include "Classes/TouchSequence/EnterTouchSequenceView.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"

#include "platform/core/FileSystem.h"
#include "platform/core/DeviceIdentifier.h"
#include "platform/ui/NavigationController.h"
#include "tests/platform/ui/UiTestFixture.h"

#include <QImage>

namespace {

class QuelvarinAppDelegateTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Paths::setSharedCachesDirectory(folder() + "/caches");
        TouchSequenceHelper::remove();
    }
    void TearDown() override
    {
        FileManager::remove();
        TouchSequenceHelper::remove();
        UiTest::TearDown();
    }
};

TEST_F(QuelvarinAppDelegateTest, launchShowsOnlyTheLockScreenAndOpensAfterOneSecondWithoutProtection)
{
    auto delegate = QuelvarinAppDelegate::createWithMainInterface();
    auto interfaceView = delegate->rootNavigationController()->view();
    ASSERT_EQ(interfaceView->superview(), delegate->window());
    auto archive = FileSystem::join(Paths::libraryDirectory(), "TouchSequences");
    EXPECT_FALSE(FileSystem::exists(archive));

    auto& application = Application::shared();
    EXPECT_TRUE(delegate->applicationDidFinishLaunching(application));

    auto window = delegate->window();
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(interfaceView->superview(), nullptr);
    auto lock = delegate->enterTouchSequenceHelper();
    EXPECT_EQ(lock->currentMode(), EnterTouchSequenceModeLock);
    ASSERT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews().front(), lock->touchView());
    EXPECT_EQ(lock->touchView()->frame(), window->bounds());
    EXPECT_TRUE(FileSystem::exists(archive)) << "the lock's first question wrote the first-start archive";
    EXPECT_FALSE(FileSystem::exists(FileSystem::join(Paths::libraryDirectory(), "Quelvarin"))) << "the vault is not touched";

    delegate->applicationDidBecomeActive(application);
    EXPECT_EQ(window->subviews().size(), 1u) << "becoming active shows no second lock screen";
    EXPECT_EQ(delegate->enterTouchSequenceHelper(), lock);

    testing::internal::CaptureStderr();
    driver().advance(0.99);
    EXPECT_EQ(TouchSequenceHelper::getCurrentTouchSequence(), nullptr);
    driver().advance(0.02);
    auto log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(TouchSequenceHelper::getCurrentTouchSequence(), TouchSequenceHelper::getDefaultTouchSequence());
    EXPECT_EQ(log.find("touchSequenceWasSetted"), std::string::npos) << "the log does not tell whether the vault opened: " << log;
}

TEST_F(QuelvarinAppDelegateTest, aMoveKilledBetweenAPictureAndItsThumbnailLeavesNoThumbnailBehindAfterTheNextLaunch)
{
    DeviceIdentifier::setOverride("0123456789abcdef0123456789abcdef01234567");
    auto root = FileManager::getRootDirectory();
    auto from = FileManager::createSubdirectoryForDirectory(root, "From");
    auto to = FileManager::createSubdirectoryForDirectory(root, "To");
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(from->path() + "/beach.jpg"), "JPEG"));
    auto thumbnailIn = [](const std::string& folder) {
        return FileSystem::join(FileSystem::join(folder, FileManager::thumbnailsFolderName()), "beach.jpg");
    };
    const std::string fromPath = from->path();
    const std::string toPath = to->path();
    FileManager::remove();
    FileManager::getRootDirectory(); // the load makes the picture's thumbnail
    ASSERT_TRUE(FileSystem::exists(thumbnailIn(fromPath)));
    // The move took the picture and was killed before its thumbnail followed.
    ASSERT_TRUE(FileSystem::moveItem(fromPath + "/beach.jpg", toPath + "/beach.jpg"));
    FileManager::remove();

    auto delegate = QuelvarinAppDelegate::createWithMainInterface();
    EXPECT_TRUE(delegate->applicationDidFinishLaunching(Application::shared()));
    EXPECT_FALSE(FileSystem::exists(thumbnailIn(fromPath))) << "the thumbnail left behind is gone at launch";
    EXPECT_TRUE(FileSystem::exists(toPath + "/beach.jpg"));

    // The vault, once open, makes the picture's thumbnail where it now lies.
    FileManager::getRootDirectory();
    EXPECT_TRUE(FileSystem::exists(thumbnailIn(toPath)));
    EXPECT_FALSE(FileSystem::exists(thumbnailIn(fromPath)));
}

}
