#pragma once

// The file-sharing step that runs at unlock before the vault shows. It imports nothing: it
// shows the "Synchronizing" overlay, hands over to a background thread and back, hides the
// overlay and always reports importDidFinished.

#include "Classes/Common/FileImporting/FileImportHelper.h"

class ITunesFileSharingImportHelper : public FileImportHelper {
public:
    void start() override;

private:
    void synchronizeWithDocumentsFolder();
    void synchronizationFinished();
};
