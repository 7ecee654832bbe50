#pragma once

// A screen with the settings store in the test's own folder and a lock-screen controller whose
// reports are recorded. The clock is the manual one (TestDriver).

#include "Classes/TouchSequence/EnterTouchSequenceHelper.h"
#include "Classes/TouchSequence/EnterTouchSequenceHelperDelegate.h"
#include "Classes/TouchSequence/EnterTouchSequenceView.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"

#include "platform/ui/Button.h"
#include "tests/platform/ui/UiTestFixture.h"

#include <cstdlib>

class RecordingLockDelegate : public EnterTouchSequenceHelperDelegate {
public:
    void touchSequenceWasSetted() override
    {
        ++decisions;
        entered = TouchSequenceHelper::getCurrentTouchSequence() != nullptr;
    }
    void touchSequenceWordDidChangedToWord(const std::string& word) override { words.push_back(word); }

    int decisions { 0 };
    bool entered { false };
    std::vector<std::string> words;
};

class LockTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Paths::setSharedCachesDirectory(folder() + "/caches");
        TouchSequenceHelper::remove();
        EnterTouchSequenceHelper::setAppListSource({});
    }

    void TearDown() override
    {
        lock.reset();
        EnterTouchSequenceHelper::setAppListSource({});
        TouchSequenceHelper::remove();
        UiTest::TearDown();
    }

    static void configureStore(std::optional<std::string> password, bool isProtected, int entrySpan = TouchSequenceHelper::DefaultTimeSpan)
    {
        TouchSequenceHelper::getDefaultTouchSequence()->setPassword(std::move(password));
        TouchSequenceHelper::setIsProtected(isProtected);
        TouchSequenceHelper::setTimeSpanForEntering(entrySpan);
    }

    // A new controller shown in `view` (the window by default).
    void showLock(int mode, std::shared_ptr<View> view = nullptr)
    {
        lock = std::make_shared<EnterTouchSequenceHelper>();
        lock->setDelegate(delegate);
        lock->setCurrentMode(mode);
        lock->showInView(view ? view : window);
    }

    void tapZone(char letter) { driver().tap(*lock->touchView()->zones().at(letter - 'A')); }

    // With QUELVARIN_SNAPSHOT_DIR set, the screen is written there for a person to look at.
    void saveSnapshotForViewing(const std::string& name)
    {
        if (const char* folder = std::getenv("QUELVARIN_SNAPSHOT_DIR"); folder && *folder) {
            EXPECT_TRUE(driver().saveSnapshot(std::string(folder) + "/" + name + ".png", 2.0));
        }
    }

    std::shared_ptr<RecordingLockDelegate> delegate { std::make_shared<RecordingLockDelegate>() };
    std::shared_ptr<EnterTouchSequenceHelper> lock;
};
