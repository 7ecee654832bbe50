#pragma once

// How an importer reports the end of its work: once, on the main thread, after its picker (if
// any) has been asked to close.
class FileImportHelperDelegate {
public:
    virtual ~FileImportHelperDelegate() = default;
    virtual void importDidFinished() = 0;
};
