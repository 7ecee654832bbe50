#pragma once

// The Wi-Fi transfer screen. Its class also keeps the web file manager's process-wide current
// folder: a non-owning reference into the vault tree, read and written on the main thread.

#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>

class Directory;
class HTTPServer;

class FileManagerController : public ViewController {
public:
    // The port a computer's browser opens.
    static constexpr uint16_t kServerPort = 8080;

    static std::shared_ptr<Directory> getCurrentFileManagerDirectory();
    static void setCurrentFileManagerDirectory(const std::shared_ptr<Directory>& directory);

    // The web file manager's server, not yet started: the bundle's "FileManager" pages, the
    // /files routes, and Bonjour publication under the product name.
    static std::shared_ptr<HTTPServer> createServer(uint16_t port = kServerPort);
};
