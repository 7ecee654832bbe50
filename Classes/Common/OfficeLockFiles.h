#pragma once

// The lock files an office suite puts beside a document it opens: ".~lock.<name>#", mode 0644,
// holding the login name, the host name and the suite's profile path. The vault's own helper
// opens private copies and writes none, but older runs of it left them in vault folders, where
// they showed as items and outlived the documents whose names they carry. The launch removes
// every one beside a name of a kind the document viewer opens, in any vault folder.

#include <string>
#include <string_view>

class OfficeLockFiles {
public:
    // ".~lock." + a name of a Word, Excel, PowerPoint or PDF file + "#".
    static bool isLeftoverName(std::string_view name);
    // Removes such files under `root` (the vault's folder). The walk never follows a link:
    // neither to a folder, nor to a file removed by name.
    static void removeLeftovers(const std::string& root);
};
