/*
 * Checks that the file-sharing import step shows "Synchronizing", reports its end once on the main
 * thread even after its owner drops it, and leaves both the shared file and the vault untouched.
 */
#include "Classes/Common/FileImporting/ITunesFileSharingImportHelper.h"
#include "tests/Classes/Common/FileImporting/ImportTestFixture.h"

#include "platform/core/LocalizedStrings.h"

namespace {

using ITunesFileSharingImportHelperTest = ImportTest;

TEST_F(ITunesFileSharingImportHelperTest, showsSynchronizingAndAlwaysFinishes)
{
    ASSERT_TRUE(FileSystem::writeAtomically(Paths::documentsDirectory() + "/shared.jpg", std::string("x")));
    auto step = std::make_shared<ITunesFileSharingImportHelper>();
    step->setDelegate(recorder);
    step->start();
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->lblLoading()->text(), localizedString("Synchronizing"));
    // The step is released before the wait, so the finished report must still arrive after its
    // owner lets go.
    step.reset();
    waitForImport();
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_TRUE(recorder->onMain);
    EXPECT_FALSE(overlay());
    EXPECT_TRUE(FileSystem::exists(Paths::documentsDirectory() + "/shared.jpg")) << "nothing is imported";
    EXPECT_FALSE(FileSystem::exists(FileManager::rootDirectoryPath())) << "the vault is not touched";
}

}
