#pragma once

// Removes a file tree away from the calling thread, for trees whose removal would keep the
// window from answering: the document helper's scratch folder holds the office suite's private
// view of its installation, thousands of folders and links, which takes a tenth of a second on
// a quiet machine and seconds on a busy one.
//
// The removal runs on a background thread of the program (dispatchBackground), which the end
// of the program's workers joins: an orderly end never leaves a tree half removed. After that
// end the removal runs in the caller's thread. Like FileSystem::removeItem it never follows a
// symbolic link. The tree must carry a name nothing else will take meanwhile (a unique
// temporary name), since the caller goes on while it is removed.

#include <string>

class BackgroundRemoval {
public:
    static void removeItem(const std::string& path);
    // Removals handed over and not finished yet.
    static int pendingCount();
    // For tests: while held, removals handed over wait before they begin; the end of the
    // program's workers lets them go.
    static void setHeld(bool held);
};
