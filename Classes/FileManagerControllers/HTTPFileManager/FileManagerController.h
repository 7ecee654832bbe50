#pragma once

// The Wi-Fi transfer screen. Its class also keeps the web file manager's process-wide current
// folder: a non-owning reference into the vault tree, read and written on the main thread.

#include "platform/ui/ViewController.h"

#include <memory>

class Directory;

class FileManagerController : public ViewController {
public:
    static std::shared_ptr<Directory> getCurrentFileManagerDirectory();
    static void setCurrentFileManagerDirectory(const std::shared_ptr<Directory>& directory);
};
