#include "platform/core/Paths.h"

#include "platform/core/FileSystem.h"
#include "platform/core/InstanceLock.h"
#include "tests/support/ReadOnlyFolder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sys/stat.h>

namespace {

// Every variable the locations are read from.
constexpr const char* kLocationVariables[] = { "QUELVARIN_HOME", "QUELVARIN_CACHES", "QUELVARIN_RUNTIME", "QUELVARIN_RESOURCES",
    "HOME", "XDG_RUNTIME_DIR" };

// Runs in a fresh working folder with none of the location variables and no location set by
// a setter; puts all of that back afterwards.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        for (const char* name : kLocationVariables) {
            if (const char* value = std::getenv(name))
                m_saved[name] = value;
            ::unsetenv(name);
        }
        clearSetters();
        m_workingFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.path().toStdString());
        m_base = std::filesystem::current_path().string();
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_workingFolder);
        for (const char* name : kLocationVariables) {
            if (auto saved = m_saved.find(name); saved != m_saved.end())
                ::setenv(name, saved->second.c_str(), 1);
            else
                ::unsetenv(name);
        }
        clearSetters();
    }

    // The working folder, as the system names it.
    const std::string& folder() const { return m_base; }

private:
    static void clearSetters()
    {
        Paths::setHomeDirectory({});
        Paths::setSharedCachesDirectory({});
        Paths::setRuntimeDirectory({});
        Paths::setResourcesDirectory({});
    }

    QTemporaryDir m_folder;
    std::filesystem::path m_workingFolder;
    std::string m_base;
    std::map<std::string, std::string> m_saved;
};

// A relative location handed on as it is names other folders to whoever resolves it from
// elsewhere: the document helper's office suite takes a relative profile address for none.
TEST_F(PathsTest, relativeLocationsFromTheEnvironmentAreMadeAbsolute)
{
    struct Case {
        const char* variable;
        const char* value;
        std::function<std::string()> location;
        const char* expected;
        bool madeThere;
    };
    const Case cases[] = {
        { "QUELVARIN_HOME", "qv", Paths::homeDirectory, "qv", true },
        { "QUELVARIN_HOME", "./homes/../qv/", Paths::libraryDirectory, "qv/Library", true },
        { "QUELVARIN_HOME", "qv", Paths::temporaryDirectory, "qv/tmp", true },
        { "QUELVARIN_CACHES", "caches", Paths::sharedCachesDirectory, "caches", true },
        { "QUELVARIN_RUNTIME", "run", Paths::runtimeDirectory, "run", true },
        { "QUELVARIN_RESOURCES", "bundle/Resources", Paths::resourcesDirectory, "bundle/Resources", false },
        { "HOME", "user", Paths::homeDirectory, "user/.local/share/Quelvarin", true },
        { "XDG_RUNTIME_DIR", "xdg", Paths::runtimeDirectory, "xdg/quelvarin", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        ::setenv(c.variable, c.value, 1);
        const std::string expected = folder() + "/" + c.expected;
        EXPECT_EQ(c.location(), expected);
        EXPECT_EQ(FileSystem::isDirectory(expected), c.madeThere);
        ::unsetenv(c.variable);
    }

    Paths::setHomeDirectory("set/by/a/caller");
    EXPECT_EQ(Paths::homeDirectory(), folder() + "/set/by/a/caller");
}

// The error of the folder that could not be made, not the later open's "No such file or
// directory". Root writes anywhere, so the folders refuse through the immutable flag.
TEST_F(PathsTest, aHomeThatCannotBeMadeIsRefusedWithTheRealCause)
{
    ASSERT_TRUE(FileSystem::createDirectory(folder() + "/locked/home", 0700));
    struct Case {
        const char* name;
        const char* home;
        const char* refusingFolder;
        std::string message;
    };
    const std::string locked = folder() + "/locked";
    const Case cases[] = {
        { "home", "locked/new-home", "locked", "Quelvarin cannot make its home " + locked + "/new-home" },
        { "its Library folder", "locked/home", "locked/home", "Quelvarin cannot make the folder " + locked + "/home/Library of its home" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadOnlyFolder refusing(folder() + "/" + c.refusingFolder);
        if (!refusing.refusesNewFiles())
            GTEST_SKIP() << "this file system lets every folder be written";
        // What the system answers when that folder is made.
        const std::string probe = folder() + "/" + c.refusingFolder + "/probe";
        ASSERT_NE(::mkdir(probe.c_str(), 0700), 0);
        const std::string reason = std::strerror(errno);
        ASSERT_NE(reason, std::strerror(ENOENT));

        ::setenv("QUELVARIN_HOME", c.home, 1);
        const auto failure = Paths::makeHomeFolders();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->reason, reason);
        testing::internal::CaptureStderr();
        const auto lock = InstanceLock::acquireForHome("Quelvarin");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(lock);
        EXPECT_EQ(said, c.message + " (" + reason + "); it ends.\n");
    }
}

} // namespace
