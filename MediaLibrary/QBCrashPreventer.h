#pragma once

// Remembers, in the store, which file is in the engine's hands, so that a file that brought
// the process down is never handed to the engine again.
//
// Before the engine touches a file its `isBeingParsed` is set and saved at once; after the
// work it is cleared. A normal exit clears it for a file still in the engine
// (cancelAllFileParse). At the next start, markCrasherFiles turns a flag still set into
// `isSafe` NO, and both queues refuse unsafe files.

#include <memory>
#include <vector>

class QBFile;

class QBCrashPreventer {
public:
    // Every call also makes the thumbnailer queue run on the parser queue's operation queue.
    static QBCrashPreventer& sharedPreventer();

    void willParseFile(const std::shared_ptr<QBFile>& file);
    void didParseFile(const std::shared_ptr<QBFile>& file);
    bool isFileSafe(const std::shared_ptr<QBFile>& file) const;
    // Between willParseFile and didParseFile of a file.
    bool hasFileInEngine() const { return !m_parsedFiles.empty(); }
    void markCrasherFiles();
    void cancelAllFileParse();

private:
    std::vector<std::shared_ptr<QBFile>> m_parsedFiles;
};
