/*
 * Runs the lock and recorder flows for the zone view. showInView builds an EnterTouchSequenceView,
 * makes this controller its delegate and, in lock mode, starts the entry timer. Each tap arrives
 * in buttonWasPressed, which appends to m_currentCode and reports it, then either decides at once
 * on an exact match or restarts the input pause. inputTimerEnds clears a code that is no prefix of
 * the tap code, and timerEnds decides when entry time runs out. decide stores the outcome and
 * tells the delegate, and m_isDecided, reset on each showing, turns later taps and timer ends
 * away.
 */
#include "Classes/TouchSequence/EnterTouchSequenceHelper.h"

#include "Classes/TouchSequence/EnterTouchSequenceHelperDelegate.h"
#include "Classes/TouchSequence/EnterTouchSequenceView.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppsDataCache.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Timer.h"

namespace {

// A function-local static: it exists from first use and stays empty until setAppListSource stores
// a source.
EnterTouchSequenceHelper::AppListSource& appListSource()
{
    static EnterTouchSequenceHelper::AppListSource source;
    return source;
}

// The helper's list counts only when it is an array with at least one entry.
bool helperListsApplications()
{
    // A set source takes over completely; AppsDataCache is not asked, even when the source answers
    // nullopt.
    auto& source = appListSource();
    if (source) {
        auto list = source();
        return list && list->asArray() && !list->asArray()->empty();
    }
    auto list = AppsDataCache::sharedInstance().appList();
    return list && !list->empty();
}

// The hide-behind record in the shared caches folder: a missing, unreadable or non-dictionary
// file counts as the empty record.
size_t hideBehindRecordKeyCount()
{
    auto record = PropertyList::readSharedFile(FileSystem::join(Paths::sharedCachesDirectory(), "_hideas.plist"));
    auto dictionary = record ? record->asDictionary() : nullptr;
    return dictionary ? dictionary->size() : 0;
}

}

void EnterTouchSequenceHelper::setAppListSource(AppListSource source)
{
    appListSource() = std::move(source);
}

// Both timers are stopped so neither fires for this controller; their callbacks hold only a weak
// reference in any case.
EnterTouchSequenceHelper::~EnterTouchSequenceHelper()
{
    if (auto timer = m_timer.lock())
        timer->invalidate();
    cancelInputTimer();
}

void EnterTouchSequenceHelper::showInView(const std::shared_ptr<View>& view)
{
    // A zone view still on screen means a showing is under way; a second call is ignored so the
    // code and the decision flag are not reset mid-entry.
    if (auto shown = m_touchView.lock(); shown && shown->superview())
        return;
    if (!view)
        return;
    m_currentCode.reset();
    m_isDecided = false;
    bool hasHideBehindRecord = hideBehindRecordKeyCount() > 0;

    auto touchView = EnterTouchSequenceView::create(view->bounds(), m_currentMode);
    touchView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    touchView->setDelegate(weak_from_this());
    view->addSubview(touchView);
    m_touchView = touchView;

    if (m_currentMode == EnterTouchSequenceModeLock) {
        // The && means the helper is asked only when the record has at least one key.
        touchView->setIsHideAsMode(hasHideBehindRecord && helperListsApplications());
        touchView->setNeedShowTitles(false);
        // The first question to the settings store loads its archive.
        double entryTime = TouchSequenceHelper::isProtected() ? TouchSequenceHelper::getTimeSpanForEntering() : UnprotectedEntryTime;
        // An entry timer left from an earlier showing is stopped so only one can decide.
        if (auto previous = m_timer.lock())
            previous->invalidate();
        m_timer = scheduleOnMe(entryTime, &EnterTouchSequenceHelper::timerEnds);
    } else {
        touchView->setNeedShowTitles(true);
        touchView->setIsHideAsMode(false);
    }
}

void EnterTouchSequenceHelper::hide()
{
    if (auto touchView = m_touchView.lock())
        touchView->removeFromSuperview();
    m_touchView.reset();
}

bool EnterTouchSequenceHelper::checkTouchSequence() const
{
    auto defaultSequence = TouchSequenceHelper::getDefaultTouchSequence();
    return m_currentCode && defaultSequence && defaultSequence->password() && *m_currentCode == *defaultSequence->password();
}

void EnterTouchSequenceHelper::buttonWasPressed(EnterTouchSequenceView&, const std::string& code)
{
    bool lockMode = m_currentMode == EnterTouchSequenceModeLock;
    if (lockMode) {
        // Once decided, further taps are dropped without being reported; a new tap also stops the
        // pending pause so it restarts from this tap.
        if (m_isDecided)
            return;
        cancelInputTimer();
    }
    // Example: code "AB" plus tap "C" gives "ABC"; with no code yet the tap starts it.
    m_currentCode = m_currentCode ? *m_currentCode + code : code;
    // The delegate may act on the report; keep this controller alive until the tap is handled.
    auto protector = weak_from_this().lock();
    if (auto delegate = m_delegate.lock())
        delegate->touchSequenceWordDidChangedToWord(*m_currentCode);
    // Edit mode only collects and reports: no matching and no timers.
    if (!lockMode)
        return;

    // An exact match stops the entry timer so it does not fire after the decision.
    if (checkTouchSequence()) {
        if (auto timer = m_timer.lock())
            timer->invalidate();
        decide(true);
        return;
    }
    // Every tap that is no exact match starts a fresh 1.0 s pause.
    m_inputTimer = scheduleOnMe(InputPause, &EnterTouchSequenceHelper::inputTimerEnds);
}

void EnterTouchSequenceHelper::inputTimerEnds(Timer&)
{
    auto defaultSequence = TouchSequenceHelper::getDefaultTouchSequence();
    auto password = defaultSequence ? defaultSequence->password() : std::nullopt;
    // Example with tap code "ABCD": code "AB" survives the pause, "AC" is cleared; with no
    // password any code is cleared.
    if (!password || !m_currentCode || !password->starts_with(*m_currentCode))
        m_currentCode.reset();
    // Dropping the owning pointer releases the spent timer.
    m_inputTimer.reset();
}

void EnterTouchSequenceHelper::timerEnds(Timer&)
{
    // Clears the weak handle so later showings and the destructor find no timer to stop.
    m_timer.reset();
    if (m_isDecided)
        return;
    // With protection off the default sequence wins whatever was tapped.
    decide(checkTouchSequence() || !TouchSequenceHelper::isProtected());
}

void EnterTouchSequenceHelper::decide(bool entered)
{
    m_isDecided = true;
    TouchSequenceHelper::setCurrentTouchSequence(entered ? TouchSequenceHelper::getDefaultTouchSequence() : nullptr);
    // The delegate may release this controller while handling the result; the local strong
    // reference keeps it alive until the call returns.
    auto protector = weak_from_this().lock();
    if (auto delegate = m_delegate.lock())
        delegate->touchSequenceWasSetted();
}

void EnterTouchSequenceHelper::cancelInputTimer()
{
    if (m_inputTimer)
        m_inputTimer->invalidate();
    m_inputTimer.reset();
}

std::shared_ptr<Timer> EnterTouchSequenceHelper::scheduleOnMe(double interval, void (EnterTouchSequenceHelper::*action)(Timer&))
{
    // The callback captures only a weak pointer, so the timer never keeps the helper alive and
    // does nothing once the helper is gone.
    std::weak_ptr<EnterTouchSequenceHelper> weakSelf = weak_from_this();
    return Timer::scheduled(interval, false, [weakSelf, action](Timer& timer) {
        if (auto self = weakSelf.lock())
            ((*self).*action)(timer);
    });
}
