#pragma once

#include "platform/core/FileSystem.h"

#include <functional>
#include <string>

// Walks the folders under `root`, calling `visit` with each folder's path and each of its
// entries; a folder entry is walked into when `visit` answers true for it. The listing types
// its entries, so the walk costs no stat per entry, and a folder is opened without following
// a link, so one swapped for a link after its listing leads nowhere. A folder that cannot be
// opened or read is passed over.
void walkFolders(const std::string& root,
    const std::function<bool(const std::string& folder, const FileSystem::ListedEntry& entry)>& visit);
