#include "platform/media/ImagePickerController.h"
#include "platform/media/MusicLibrary.h"
#include "platform/media/PhotoLibrary.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// The libraries' folders and the camera's source hand their paths to file addresses and to
// the media engine, which resolve a relative one against nothing the user chose.
TEST(ConfiguredLibraryFolders, relativeFoldersFromTheEnvironmentAreMadeAbsolute)
{
    QTemporaryDir working;
    ASSERT_TRUE(working.isValid());
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(working.path().toStdString());
    const std::string base = std::filesystem::current_path().string();

    struct Case {
        const char* variable;
        std::function<std::string()> location;
    };
    const Case cases[] = {
        { "QUELVARIN_PHOTO_LIBRARY", PhotoLibrary::rootDirectory },
        { "QUELVARIN_MUSIC_LIBRARY", MusicLibrary::rootDirectory },
        { "QUELVARIN_CAPTURE_SOURCE", ImagePickerController::captureSourcePath },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        ::setenv(c.variable, "media/../Media/here", 1);
        EXPECT_EQ(c.location(), base + "/Media/here");
        ::unsetenv(c.variable);
    }
    std::filesystem::current_path(before);
}

} // namespace
