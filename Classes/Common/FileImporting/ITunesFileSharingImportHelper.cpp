/*
 * Runs the file-sharing step as a round trip. start shows the overlay and moves to a background
 * thread, which hands straight back to the main thread, where the overlay is hidden and the
 * delegate is told. Each hop captures a shared pointer to the importer, so it stays alive until
 * the report even if its owner lets it go.
 */
#include "Classes/Common/FileImporting/ITunesFileSharingImportHelper.h"

#include "Classes/Common/Utils.h"

#include "platform/core/LocalizedStrings.h"
#include "platform/core/RunLoop.h"

void ITunesFileSharingImportHelper::start()
{
    Utils::showLoadingViewWithText(localizedString("Synchronizing"), false);
    auto self = std::static_pointer_cast<ITunesFileSharingImportHelper>(shared_from_this());
    dispatchBackground([self] { self->synchronizeWithDocumentsFolder(); });
}

void ITunesFileSharingImportHelper::synchronizeWithDocumentsFolder()
{
    auto self = std::static_pointer_cast<ITunesFileSharingImportHelper>(shared_from_this());
    dispatchAsyncMain([self] { self->synchronizationFinished(); });
}

void ITunesFileSharingImportHelper::synchronizationFinished()
{
    Utils::hideLoadingView();
    reportImportDidFinished();
}
