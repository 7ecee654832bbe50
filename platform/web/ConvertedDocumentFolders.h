#pragma once

// The office converters' private folders that exist now ("document-XXXXXX" under the app's
// tmp/, holding a converted document in the clear). A converter's folder normally goes with
// the converter, but a viewer left with Back lives on until its screen's animation ends, and a
// program ended meanwhile (the window closed, SIGTERM) never destroys it: the end of the
// program's workers removes every folder still listed, after the document helper has stopped,
// so no conversion in hand can write into one afterwards.
//
// Main thread only.

#include <string>

class ConvertedDocumentFolders {
public:
    static void add(const std::string& folder);
    // The folder's owner removes it itself.
    static void forget(const std::string& folder);
};
