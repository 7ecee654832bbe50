#pragma once

// The lock screen's controller, also the core of the tap-code recorder.
//
// Lock mode: from the moment the zone view is shown, the entry timer runs (the store's entry
// time span with protection on, 1.0 s with it off); taps never extend it. Each tap appends
// its zone letter to the code; the code that equals the default sequence's tap code decides at
// once. A pause of 1.0 s without a tap clears a code that is no prefix of the tap code, so a
// correct prefix survives any pause while a wrong letter blocks the code until the pause. When
// the entry timer ends, the default sequence wins if the code matches or protection is off;
// otherwise entry failed. The outcome goes into the settings store's current touch sequence
// and the delegate hears touchSequenceWasSetted, once per showing.
//
// Edit mode: the zones show their letters, every tap extends the code and is reported, and
// nothing is decided; the owner reads and clears the code.
//
// Both timers run on the main run loop's clock. The controller must be owned by a
// std::shared_ptr: the view and the timers reach it through weak references.

#include "Classes/TouchSequence/EnterTouchSequenceViewDelegate.h"

#include "platform/core/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class EnterTouchSequenceHelperDelegate;
class EnterTouchSequenceView;
class Timer;
class View;

enum EnterTouchSequenceMode {
    EnterTouchSequenceModeEdit = 0,
    EnterTouchSequenceModeLock = 1,
};

class EnterTouchSequenceHelper : public EnterTouchSequenceViewDelegate,
                                 public std::enable_shared_from_this<EnterTouchSequenceHelper> {
public:
    // A correct prefix must be continued within this pause, or a wrong code is cleared.
    static constexpr double InputPause = 1.0;
    // With protection off the lock decides for the default sequence after this time.
    static constexpr double UnprotectedEntryTime = 1.0;

    // The home-screen helper's application list (an array of app-list entries), or nullopt
    // when no helper answered. The hide-behind look needs a non-empty list. Without a source
    // the lock asks the helper client; tests set one.
    using AppListSource = std::function<std::optional<Value>()>;
    static void setAppListSource(AppListSource source);

    EnterTouchSequenceHelper() = default;
    ~EnterTouchSequenceHelper() override;

    int currentMode() const { return m_currentMode; }
    void setCurrentMode(int mode) { m_currentMode = mode; }

    const std::optional<std::string>& currentCode() const { return m_currentCode; }
    void setCurrentCode(std::optional<std::string> code) { m_currentCode = std::move(code); }

    std::shared_ptr<EnterTouchSequenceHelperDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<EnterTouchSequenceHelperDelegate> delegate) { m_delegate = std::move(delegate); }

    // Shows the zone view over the whole of `view` and starts the mode's behaviour. Does
    // nothing while the zone view is shown.
    void showInView(const std::shared_ptr<View>& view);
    // Removes the zone view. The timers are left alone.
    void hide();
    std::shared_ptr<EnterTouchSequenceView> touchView() const { return m_touchView.lock(); }

    // The code so far equals the default sequence's tap code, exactly.
    bool checkTouchSequence() const;

    void buttonWasPressed(EnterTouchSequenceView& view, const std::string& code) override;
    void timerEnds(Timer& timer);
    void inputTimerEnds(Timer& timer);

private:
    void decide(bool entered);
    void cancelInputTimer();
    std::shared_ptr<Timer> scheduleOnMe(double interval, void (EnterTouchSequenceHelper::*action)(Timer&));

    // The run loop keeps the entry timer; the input timer is owned while pending.
    std::weak_ptr<Timer> m_timer;
    std::shared_ptr<Timer> m_inputTimer;
    int m_currentMode { EnterTouchSequenceModeEdit };
    std::optional<std::string> m_currentCode;
    std::weak_ptr<EnterTouchSequenceHelperDelegate> m_delegate;
    std::weak_ptr<EnterTouchSequenceView> m_touchView;
    bool m_isDecided { false };
};
