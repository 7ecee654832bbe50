/*
 * Keeps the defaults in memory as one dictionary Value that values() loads lazily, and loads again
 * whenever path() names a different file than the last load, so moving Paths elsewhere takes
 * effect on the next call. Every change goes through values() first and then writes the whole
 * dictionary back to path(). Typed reads use Value's fallback accessors.
 */
#include "platform/core/UserDefaults.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"

UserDefaults& UserDefaults::standardUserDefaults()
{
    // Never destroyed, so no order of static destruction can reach a dead object.
    static auto* defaults = new UserDefaults;
    return *defaults;
}

std::string UserDefaults::path()
{
    return FileSystem::join(FileSystem::join(Paths::libraryDirectory(), "Preferences"), "UserDefaults.plist");
}

Value& UserDefaults::values()
{
    const std::string file = path();
    // Comparing paths rather than keeping a loaded flag is what lets a changed home directory
    // reload.
    if (m_loadedFrom != file) {
        m_loadedFrom = file;
        auto loaded = FileSystem::exists(file) ? PropertyList::readFile(file) : std::nullopt;
        // A missing file, a failed read or a top-level value that is no dictionary all start from
        // an empty dictionary.
        m_values = loaded && loaded->isDictionary() ? *loaded : Value(Value::Dictionary {});
    }
    return m_values;
}

Value UserDefaults::objectForKey(const std::string& key)
{
    const Value* found = values().find(key);
    return found ? *found : Value();
}

void UserDefaults::setObjectForKey(const std::string& key, const Value& value)
{
    // A null value is never stored: setting null removes the key.
    if (value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    values().set(key, value);
    // The directory is made before each write, so the first write also works where Preferences
    // does not exist yet.
    FileSystem::createDirectory(FileSystem::deletingLastPathComponent(path()), 0700);
    PropertyList::writeFile(path(), m_values);
}

void UserDefaults::removeObjectForKey(const std::string& key)
{
    // The file is written only when erase found the key, so removing an unset key costs no write.
    if (auto dictionary = values().asDictionary(); dictionary && dictionary->erase(key))
        PropertyList::writeFile(path(), m_values);
}

std::string UserDefaults::stringForKey(const std::string& key, const std::string& fallback)
{
    return values().stringFor(key, fallback);
}

int64_t UserDefaults::integerForKey(const std::string& key, int64_t fallback)
{
    return values().integerFor(key, fallback);
}

bool UserDefaults::boolForKey(const std::string& key, bool fallback)
{
    return values().boolFor(key, fallback);
}
