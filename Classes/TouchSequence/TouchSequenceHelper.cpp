#include "Classes/TouchSequence/TouchSequenceHelper.h"

#include "Classes/Common/FileManager.h"

#include "platform/core/FileSystem.h"
#include "platform/core/KeyedArchive.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/StringFormat.h"

#include <algorithm>
#include <cmath>

namespace {

// A damaged archive is kept beside the new one under this name (numbered when taken).
constexpr const char* DamagedArchiveSuffix = ".damaged";
constexpr int MaximumDamagedCopies = 100;

// Archive keys, top level.
constexpr const char* ResetPasswordKey = "resetPassword";
constexpr const char* TouchSequencesKey = "TouchSequences";
constexpr const char* TimeSpanForSlideShowKey = "timeSpanForSlideShow";
constexpr const char* TimeSpanForEnteringKey = "timeSpanForEntering";
constexpr const char* IsProtectedKey = "IsProtected";
constexpr const char* IsEncryptedKey = "isEncrypted";
// Keys of one sequence's dictionary.
constexpr const char* PasswordKey = "password";
constexpr const char* IsDefaultKey = "isDefault";
constexpr const char* PathsKey = "paths";
constexpr const char* NameKey = "name";

struct FirstStartFlag {
    const char* key;
    bool value { true };
};

enum FirstStart { Settings, Protection, MainMenu, TouchSequenceHelp, HideBehind, AppVault, FirstStartCount };

// The settings the archive holds besides the sequences.
struct SettingValues {
    std::optional<std::string> resetPassword;
    int timeSpanForSlideShow { TouchSequenceHelper::DefaultTimeSpan };
    int timeSpanForEntering { TouchSequenceHelper::DefaultTimeSpan };
    bool isProtected { false };
    bool isEncrypted { false };
    FirstStartFlag firstStart[FirstStartCount] {
        { "isFirstStartSettings" },
        { "isFirstStartProtection" },
        { "isFirstStartMainMenu" },
        { "isFirstStartTouchSequence" },
        { "isFirstStartHideBehind" },
        { "isFirstStartAppVault" },
    };
};

// Everything as the archive on disk holds it (or as the load settled it). The sequences are
// kept by identity with a copy of their contents, because screens change them in place.
struct StoredState {
    SettingValues settings;
    std::vector<std::pair<std::shared_ptr<TouchSequence>, TouchSequence>> sequences;
    std::weak_ptr<TouchSequence> defaultSequence;
};

struct Store {
    // Null until the first load.
    std::unique_ptr<TouchSequenceHelper::TouchSequenceList> sequences;
    std::weak_ptr<TouchSequence> defaultSequence;
    std::weak_ptr<TouchSequence> currentSequence;
    SettingValues settings;
    // What memory goes back to when a write fails; empty until the first load.
    std::optional<StoredState> stored;
    // True while loadTouchSequences runs: its own save must not load again.
    bool isLoading { false };
    // The archive was there but could not be read: it holds the user's settings all the same,
    // so for the rest of the process nothing is written over it and the lock stays shut.
    bool isArchiveUnreadable { false };
};

Store& store()
{
    static Store instance;
    return instance;
}

// Takes what memory holds now as what the archive holds: after a write, or when a load has
// settled the store.
void keepAsStored()
{
    auto& s = store();
    StoredState state { s.settings, {}, s.defaultSequence };
    if (s.sequences) {
        for (auto& sequence : *s.sequences)
            state.sequences.emplace_back(sequence, *sequence);
    }
    s.stored = std::move(state);
}

// A write that did not reach the disk: memory goes back to what the archive holds, so no
// screen shows, and no later write stores, a value the user was told was not saved.
void putBackStored()
{
    auto& s = store();
    if (!s.stored || !s.sequences)
        return;
    s.settings = s.stored->settings;
    s.sequences->clear();
    for (auto& [sequence, contents] : s.stored->sequences) {
        *sequence = contents;
        s.sequences->push_back(sequence);
    }
    s.defaultSequence = s.stored->defaultSequence;
}

bool isDefaultKnown()
{
    return !store().defaultSequence.expired();
}

void loadIfNeeded()
{
    if (!isDefaultKnown())
        TouchSequenceHelper::loadTouchSequences();
}

std::string archivePath()
{
    return FileManager::touchSequencesFilePath();
}


// Keeps a damaged archive for inspection instead of letting the next save overwrite it.
void setDamagedArchiveAside()
{
    auto path = archivePath();
    for (int n = 1; n <= MaximumDamagedCopies; ++n) {
        auto aside = path + DamagedArchiveSuffix + (n == 1 ? std::string() : formatString("-%d", n));
        if (FileSystem::exists(aside))
            continue;
        if (FileSystem::moveItem(path, aside))
            logFormat("The settings archive could not be read; it was kept as %@", FileSystem::lastPathComponent(aside));
        return;
    }
    logLine("The settings archive could not be read and could not be kept aside");
}

int timeSpanInRange(std::optional<int64_t> seconds)
{
    if (!seconds || *seconds < TouchSequenceHelper::MinimumTimeSpan)
        return TouchSequenceHelper::DefaultTimeSpan;
    return int(std::min<int64_t>(*seconds, TouchSequenceHelper::MaximumTimeSpan));
}

std::optional<int64_t> integerValue(const Value::Dictionary& archive, const char* key)
{
    auto it = archive.find(key);
    if (it == archive.end())
        return std::nullopt;
    if (auto i = it->second.asInteger())
        return i;
    if (auto d = it->second.asReal()) {
        // Another writer may have stored anything a double holds: a value the conversion
        // cannot take reads as missing (NaN) or is brought within reach first.
        if (std::isnan(*d))
            return std::nullopt;
        constexpr double reach = double(int64_t(1) << 62);
        return int64_t(std::clamp(*d, -reach, reach));
    }
    return std::nullopt;
}

std::optional<bool> boolValue(const Value::Dictionary& archive, const char* key)
{
    auto it = archive.find(key);
    return it == archive.end() ? std::nullopt : it->second.asBool();
}

std::shared_ptr<TouchSequence> sequenceFromDictionary(const Value& entry, int timeSpanForEntering)
{
    if (!entry.isDictionary())
        return nullptr;
    auto sequence = std::make_shared<TouchSequence>();
    sequence->setTimeSpanForEntering(timeSpanForEntering);
    sequence->setName(entry.stringFor(NameKey));
    if (auto password = entry.find(PasswordKey); password && password->asString())
        sequence->setPassword(*password->asString());
    sequence->setIsDefault(entry.boolFor(IsDefaultKey));
    if (auto paths = entry.find(PathsKey); paths && paths->asArray()) {
        for (auto& path : *paths->asArray()) {
            if (auto text = path.asString())
                sequence->assotiatedEntitiesPath().push_back(*text);
        }
    }
    return sequence;
}

Value dictionaryFromSequence(const TouchSequence& sequence)
{
    Value entry = Value::Dictionary {};
    if (sequence.password())
        entry.set(PasswordKey, *sequence.password());
    entry.set(IsDefaultKey, sequence.isDefault());
    Value::Array paths(sequence.assotiatedEntitiesPath().begin(), sequence.assotiatedEntitiesPath().end());
    entry.set(PathsKey, std::move(paths));
    entry.set(NameKey, sequence.name());
    return entry;
}

// Reads the decoded archive into the store; the sequences go into `sequences`.
void readArchive(const Value::Dictionary& archive, TouchSequenceHelper::TouchSequenceList& sequences)
{
    auto& s = store();
    s.settings.timeSpanForSlideShow = timeSpanInRange(integerValue(archive, TimeSpanForSlideShowKey));
    s.settings.timeSpanForEntering = timeSpanInRange(integerValue(archive, TimeSpanForEnteringKey));
    if (auto it = archive.find(ResetPasswordKey); it != archive.end()) {
        auto text = it->second.asString();
        s.settings.resetPassword = text && !text->empty() ? std::optional(*text) : std::nullopt;
    }
    for (auto& flag : s.settings.firstStart) {
        if (auto value = boolValue(archive, flag.key))
            flag.value = *value;
    }
    s.settings.isProtected = boolValue(archive, IsProtectedKey).value_or(false);
    s.settings.isEncrypted = boolValue(archive, IsEncryptedKey).value_or(false);

    auto list = archive.find(TouchSequencesKey);
    if (list == archive.end() || !list->second.asArray())
        return;
    for (auto& entry : *list->second.asArray()) {
        if (auto sequence = sequenceFromDictionary(entry, s.settings.timeSpanForEntering))
            sequences.push_back(std::move(sequence));
        else
            logLine("A touch sequence in the settings archive is no dictionary; it was skipped");
    }
}

// Getters load first when no default is known. Setters load first as well, so the archive they
// write always holds the stored sequences, then save at once.
template<typename Read>
auto loadedValue(Read read)
{
    loadIfNeeded();
    return read(store());
}

template<typename Change>
bool changeAndSave(Change change)
{
    loadIfNeeded();
    // Settings that cannot be stored are not changed either: the store stays closed (a reset
    // would otherwise turn protection off for the rest of the launch).
    if (store().isArchiveUnreadable) {
        logLine("The settings archive could not be read at launch; the change is not made");
        return false;
    }
    change(store());
    return TouchSequenceHelper::saveTouchSequences();
}

bool firstStart(FirstStart which)
{
    return loadedValue([which](Store& s) { return s.settings.firstStart[which].value; });
}

bool setFirstStart(FirstStart which, bool value)
{
    return changeAndSave([which, value](Store& s) { s.settings.firstStart[which].value = value; });
}

}

TouchSequenceHelper::TouchSequenceList& TouchSequenceHelper::getTouchSequences()
{
    if (!store().sequences)
        loadTouchSequences();
    return *store().sequences;
}

std::shared_ptr<TouchSequence> TouchSequenceHelper::getDefaultTouchSequence()
{
    loadIfNeeded();
    return store().defaultSequence.lock();
}

std::shared_ptr<TouchSequence> TouchSequenceHelper::getCurrentTouchSequence()
{
    return store().currentSequence.lock();
}

void TouchSequenceHelper::setCurrentTouchSequence(const std::shared_ptr<TouchSequence>& sequence)
{
    store().currentSequence = sequence;
}

bool TouchSequenceHelper::addTouchSequence(const std::shared_ptr<TouchSequence>& sequence)
{
    auto& sequences = getTouchSequences();
    if (sequence && std::find(sequences.begin(), sequences.end(), sequence) == sequences.end())
        sequences.push_back(sequence);
    return saveTouchSequences();
}

bool TouchSequenceHelper::removeTouchSequence(const std::shared_ptr<TouchSequence>& sequence)
{
    if (!sequence || sequence == getDefaultTouchSequence())
        return true;
    auto& sequences = getTouchSequences();
    std::erase(sequences, sequence);
    return saveTouchSequences();
}

bool TouchSequenceHelper::canDeleteTouchSequence(const std::shared_ptr<TouchSequence>& sequence)
{
    if (!sequence)
        return true;
    auto& sequences = getTouchSequences();
    for (auto& path : sequence->assotiatedEntitiesPath()) {
        bool listedElsewhere = std::any_of(sequences.begin(), sequences.end(), [&](auto& other) {
            if (other == sequence)
                return false;
            auto& paths = other->assotiatedEntitiesPath();
            return std::find(paths.begin(), paths.end(), path) != paths.end();
        });
        if (!listedElsewhere)
            return false;
    }
    return true;
}

std::string TouchSequenceHelper::generateNameForTouchSequence()
{
    auto& sequences = getTouchSequences();
    for (int n = 0;; ++n) {
        auto candidate = formatString("%@ %d", "Touch Sequence", n);
        bool taken = std::any_of(sequences.begin(), sequences.end(),
            [&](auto& sequence) { return sequence->name().starts_with(candidate); });
        if (!taken)
            return candidate;
    }
}

std::shared_ptr<TouchSequence> TouchSequenceHelper::createDefaultTouchSequence()
{
    auto sequence = std::make_shared<TouchSequence>();
    sequence->setName(localizedString("DefaultTouchSequenceName"));
    sequence->setIsDefault(true);
    return sequence;
}

std::optional<std::string> TouchSequenceHelper::getResetPassword()
{
    return loadedValue([](Store& s) { return s.settings.resetPassword; });
}

bool TouchSequenceHelper::setResetPassword(const std::optional<std::string>& resetPassword)
{
    return changeAndSave([&](Store& s) { s.settings.resetPassword = resetPassword && !resetPassword->empty() ? resetPassword : std::nullopt; });
}

int TouchSequenceHelper::getTimeSpanForEntering()
{
    return loadedValue([](Store& s) { return s.settings.timeSpanForEntering; });
}

bool TouchSequenceHelper::setTimeSpanForEntering(int seconds)
{
    return changeAndSave([seconds](Store& s) { s.settings.timeSpanForEntering = timeSpanInRange(seconds); });
}

int TouchSequenceHelper::getTimeSpanForSlideShow()
{
    return loadedValue([](Store& s) { return s.settings.timeSpanForSlideShow; });
}

bool TouchSequenceHelper::setTimeSpanForSlideShow(int seconds)
{
    return changeAndSave([seconds](Store& s) { s.settings.timeSpanForSlideShow = timeSpanInRange(seconds); });
}

bool TouchSequenceHelper::setProtectionSettings(const ProtectionSettings& settings)
{
    return changeAndSave([&](Store& s) {
        s.settings.isProtected = settings.isProtected;
        s.settings.timeSpanForEntering = timeSpanInRange(settings.timeSpanForEntering);
        s.settings.resetPassword = settings.resetPassword && !settings.resetPassword->empty() ? settings.resetPassword : std::nullopt;
        s.settings.isEncrypted = settings.isEncrypted;
    });
}

bool TouchSequenceHelper::isProtected()
{
    return loadedValue([](Store& s) { return s.settings.isProtected; });
}

bool TouchSequenceHelper::setIsProtected(bool isProtected)
{
    return changeAndSave([isProtected](Store& s) { s.settings.isProtected = isProtected; });
}

bool TouchSequenceHelper::isEncrypted()
{
    // Never loads: the first load's own save asks this while no default is known yet.
    return isDefaultKnown() && store().settings.isEncrypted;
}

bool TouchSequenceHelper::isEncryptedForWriting()
{
    if (!store().isLoading)
        loadIfNeeded();
    return store().settings.isEncrypted;
}

bool TouchSequenceHelper::setIsEncrypted(bool isEncrypted)
{
    return changeAndSave([isEncrypted](Store& s) { s.settings.isEncrypted = isEncrypted; });
}

bool TouchSequenceHelper::isFirstStartSettings() { return firstStart(Settings); }
bool TouchSequenceHelper::setIsFirstStartSettings(bool value) { return setFirstStart(Settings, value); }
bool TouchSequenceHelper::isFirstStartProtection() { return firstStart(Protection); }
bool TouchSequenceHelper::setIsFirstStartProtection(bool value) { return setFirstStart(Protection, value); }
bool TouchSequenceHelper::isFirstStartMainMenu() { return firstStart(MainMenu); }
bool TouchSequenceHelper::setIsFirstStartMainMenu(bool value) { return setFirstStart(MainMenu, value); }
bool TouchSequenceHelper::isFirstStartTouchSequence() { return firstStart(TouchSequenceHelp); }
bool TouchSequenceHelper::setIsFirstStartTouchSequence(bool value) { return setFirstStart(TouchSequenceHelp, value); }
bool TouchSequenceHelper::isFirstStartHideBehind() { return firstStart(HideBehind); }
bool TouchSequenceHelper::setIsFirstStartHideBehind(bool value) { return setFirstStart(HideBehind, value); }
bool TouchSequenceHelper::isFirstStartAppVault() { return firstStart(AppVault); }
bool TouchSequenceHelper::setIsFirstStartAppVault(bool value) { return setFirstStart(AppVault, value); }

void TouchSequenceHelper::loadTouchSequences()
{
    auto& s = store();
    if (!s.sequences)
        s.sequences = std::make_unique<TouchSequenceList>();
    // A repeated load replaces what an earlier one read, so nothing is listed twice.
    TouchSequenceList loaded;
    bool createArchive = false;

    auto path = archivePath();
    auto bytes = FileSystem::exists(path) ? FileSystem::readFile(path) : std::optional<Value::Data>(Value::Data {});
    if (!bytes) {
        // Unreadable is not damaged (a permission, a failing disk): the file is left as it
        // is and the store fails closed, protected with no tap code, so no entry opens the
        // vault on this launch.
        logLine("The settings archive could not be read; it is left untouched and the vault stays locked");
        s.isArchiveUnreadable = true;
        s.settings.isProtected = true;
        // The user's file-protection choice is unknown: the stronger one is taken.
        s.settings.isEncrypted = true;
        auto locked = createDefaultTouchSequence();
        *s.sequences = { locked };
        s.defaultSequence = locked;
        keepAsStored();
        return;
    }
    std::optional<Value::Dictionary> archive;
    if (!bytes->empty())
        archive = KeyedUnarchiver::decode(*bytes);

    if (archive) {
        readArchive(*archive, loaded);
    } else {
        if (!bytes->empty())
            setDamagedArchiveAside();
        createArchive = true;
    }

    // Every loaded store has exactly one sequence the lock compares with: the last one flagged
    // default, else the first one, else a new one.
    auto flagged = std::find_if(loaded.rbegin(), loaded.rend(), [](auto& sequence) { return sequence->isDefault(); });
    std::shared_ptr<TouchSequence> defaultSequence;
    if (flagged != loaded.rend()) {
        defaultSequence = *flagged;
    } else if (!loaded.empty()) {
        defaultSequence = loaded.front();
        defaultSequence->setIsDefault(true);
    } else {
        defaultSequence = createDefaultTouchSequence();
        loaded.push_back(defaultSequence);
        createArchive = true;
    }

    *s.sequences = std::move(loaded);
    s.defaultSequence = defaultSequence;
    // A new archive that cannot be written still leaves this loaded state in memory.
    keepAsStored();
    if (createArchive) {
        s.isLoading = true;
        saveTouchSequences();
        s.isLoading = false;
    }
}

bool TouchSequenceHelper::saveTouchSequences()
{
    auto& s = store();
    if (!s.sequences)
        loadTouchSequences();
    // No trace of the save: the vault's first opening stores its first-start flags, and the
    // log must not tell an opened vault from a wrong code.
    if (s.isArchiveUnreadable) {
        logLine("The settings archive is not written: it could not be read at launch");
        putBackStored();
        return false;
    }

    Value::Array sequences;
    for (auto& sequence : *s.sequences)
        sequences.push_back(dictionaryFromSequence(*sequence));

    KeyedArchiver archiver;
    if (s.settings.resetPassword)
        archiver.encode(ResetPasswordKey, *s.settings.resetPassword);
    archiver.encode(TouchSequencesKey, std::move(sequences));
    archiver.encode(TimeSpanForSlideShowKey, s.settings.timeSpanForSlideShow);
    archiver.encode(TimeSpanForEnteringKey, s.settings.timeSpanForEntering);
    archiver.encode(IsProtectedKey, s.settings.isProtected);
    archiver.encode(IsEncryptedKey, s.settings.isEncrypted);
    for (auto& flag : s.settings.firstStart)
        archiver.encode(flag.key, flag.value);
    // A failed write has been logged by the vault store.
    if (!FileManager::writeEncodedData(archiver.finish(), archivePath())) {
        putBackStored();
        return false;
    }
    keepAsStored();
    return true;
}

bool TouchSequenceHelper::resetSettings()
{
    return changeAndSave([](Store& s) {
        if (auto defaultSequence = s.defaultSequence.lock())
            defaultSequence->setPassword(std::nullopt);
        s.settings.timeSpanForEntering = DefaultTimeSpan;
        s.settings.timeSpanForSlideShow = DefaultTimeSpan;
        s.settings.isProtected = false;
        s.settings.resetPassword.reset();
    });
}

void TouchSequenceHelper::remove()
{
    store() = Store {};
}

bool TouchSequenceHelper::isArchiveUnreadable()
{
    return store().isArchiveUnreadable;
}
