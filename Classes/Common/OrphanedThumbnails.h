#pragma once

// A thumbnail outlives its file when a move, rename or delete is cut short between the two
// steps: the file has left the folder (moved, renamed or removed) and its thumbnail is still
// in the folder's thumbnail folder, where nothing ever removes it. At start-up such thumbnails
// are removed, and nothing else: only a regular file in this device's thumbnail folder of a
// vault folder, named as a picture or video of that folder would be (not the folder's own
// cover), beginning as a PNG does, and whose file has no entry of any kind left in the folder.
// Links are never followed, neither to folders nor to files.
//
// The tree is not loaded for this: the walk reads the disk only, one folder at a time.

#include <string>

class OrphanedThumbnails {
public:
    // Removes the orphaned thumbnails of every folder at and below `vaultRoot`; answers how
    // many went.
    static int removeFromVault(const std::string& vaultRoot);
};
