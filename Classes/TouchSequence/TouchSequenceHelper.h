#pragma once

// The settings store: every setting that is not per folder (the touch sequences, the
// protection and file-protection switches, the entry and slideshow time spans, the reset code
// and six first-start flags). Process-wide and main-thread only, without locks.
//
// It loads itself from the keyed archive "TouchSequences" in the Library folder on the first
// question and rewrites the whole archive on every change; there is no deferred save. Every
// setter and list change loads first, so a change made before anything was read can never
// write an archive that lacks the stored sequences.
//
// Memory changes only with a write that reached the disk: a write that fails puts every
// setting and sequence back to what the archive holds (in place, so shared sequences keep
// their identity), and the caller hears false. Nothing a screen was told is unsaved can show
// later or ride along with the next, unrelated save.
//
// An archive that cannot be decoded is set aside and replaced by first-start defaults; one
// that exists but cannot be read (permission, I/O error) is kept as it is and the lock fails
// closed for that launch.
//
// Traps: isEncrypted() answers NO until the store has been loaded and never loads by itself
// (the first load's own save asks it). The default and current sequences are non-owning
// references into the list.

#include "Classes/Common/DataModel/TouchSequence.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TouchSequenceHelper {
public:
    using TouchSequenceList = std::vector<std::shared_ptr<TouchSequence>>;

    // Time spans are whole seconds in this range; anything else read from an archive or handed
    // to a setter is brought back into it (a 0 s entry span would fail every protected entry).
    static constexpr int MinimumTimeSpan = 1;
    static constexpr int MaximumTimeSpan = 60;
    static constexpr int DefaultTimeSpan = 5;

    // The live list; loads first when no list exists.
    static TouchSequenceList& getTouchSequences();
    static std::shared_ptr<TouchSequence> getDefaultTouchSequence();

    // The lock's result; never loaded or saved.
    static std::shared_ptr<TouchSequence> getCurrentTouchSequence();
    static void setCurrentTouchSequence(const std::shared_ptr<TouchSequence>& sequence);

    // Appends unless already listed; saves in either case. False when the archive was not
    // written: the list is then as it was.
    static bool addTouchSequence(const std::shared_ptr<TouchSequence>& sequence);
    // Null or the default sequence: nothing happens (true). Otherwise removes it when listed
    // and saves; false when the archive was not written, and the sequence stays listed.
    static bool removeTouchSequence(const std::shared_ptr<TouchSequence>& sequence);
    // YES when every associated folder is also associated with another sequence.
    static bool canDeleteTouchSequence(const std::shared_ptr<TouchSequence>& sequence);
    static std::string generateNameForTouchSequence();
    // A new default sequence without tap code; not added to the list.
    static std::shared_ptr<TouchSequence> createDefaultTouchSequence();

    // Nil or the empty string clears the reset code.
    static std::optional<std::string> getResetPassword();
    static bool setResetPassword(const std::optional<std::string>& resetPassword);

    static int getTimeSpanForEntering();
    static bool setTimeSpanForEntering(int seconds);
    static int getTimeSpanForSlideShow();
    static bool setTimeSpanForSlideShow(int seconds);

    static bool isProtected();
    static bool setIsProtected(bool isProtected);

    // What the protection screen's Save commits, in one write: all of it reaches the disk or
    // none of it does.
    struct ProtectionSettings {
        bool isProtected { false };
        int timeSpanForEntering { DefaultTimeSpan };
        std::optional<std::string> resetPassword;
        bool isEncrypted { false };
    };
    static bool setProtectionSettings(const ProtectionSettings& settings);
    static bool isEncrypted();
    static bool setIsEncrypted(bool isEncrypted);
    // The file-protection switch as the stored settings hold it, for the vault store's writes:
    // loads first, except during the load's own write of a new archive.
    static bool isEncryptedForWriting();
    // The archive exists but could not be read at load: nothing is written over it for the
    // rest of the process, and the store fails closed (protection on, no tap code).
    static bool isArchiveUnreadable();

    static bool isFirstStartSettings();
    static bool setIsFirstStartSettings(bool value);
    static bool isFirstStartProtection();
    static bool setIsFirstStartProtection(bool value);
    static bool isFirstStartMainMenu();
    static bool setIsFirstStartMainMenu(bool value);
    static bool isFirstStartTouchSequence();
    static bool setIsFirstStartTouchSequence(bool value);
    static bool isFirstStartHideBehind();
    static bool setIsFirstStartHideBehind(bool value);
    static bool isFirstStartAppVault();
    static bool setIsFirstStartAppVault(bool value);

    // Reads the archive; a repeated load replaces the list instead of adding to it.
    static void loadTouchSequences();
    // Writes the whole archive; screens call it after changing a sequence in place. False when
    // it was not written (a failed write, or an archive that could not be read at launch); then
    // memory, the changed sequence included, is what the archive holds again. Every setter
    // answers the same way.
    static bool saveTouchSequences();
    // The decoy notes' reset: the default tap code, both time spans, protection and the reset
    // code go back to their first-start values; everything else stays.
    static bool resetSettings();
    // Forgets everything in memory: the store is unloaded again with its initial values.
    static void remove();
};
