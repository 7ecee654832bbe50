#pragma once

// One short video for the tests of a program: made with ffmpeg on first use (only tests that
// need a video pay for it) and copied to where each test wants it.

#include "tests/support/MediaFixtures.h"

#include "platform/core/FileSystem.h"

#include <QTemporaryDir>

#include <string>

// A 1-second blue 320 x 240 QuickTime movie; its path, or "" when ffmpeg failed.
inline const std::string& sharedTestVideo()
{
    static QTemporaryDir folder;
    static const std::string path = [] {
        std::string movie = folder.filePath("clip.mov").toStdString();
        return makeTestVideo(movie, { "blue" }, 1.0) ? movie : std::string();
    }();
    return path;
}

inline bool copySharedTestVideo(const std::string& to)
{
    return !sharedTestVideo().empty() && FileSystem::copyItem(sharedTestVideo(), to);
}
