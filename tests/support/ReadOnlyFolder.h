#pragma once

// Makes a folder refuse new entries for as long as it lives: mode 0500, and for a user who
// may write anywhere (root in a container) the immutable flag as well. Files already inside
// stay readable. refusesNewFiles() tells whether it worked on this file system.

#include <string>

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool refusesNewFiles() const;

private:
    std::string m_path;
    bool m_immutable { false };
};
