#pragma once

// Opens an album of the camera-roll picker as the user does: waits for the library's albums,
// taps the album's row and waits until its grid holds every tile.

#include "Classes/CustomUI/ZKPAlbumPickerController.h"
#include "Classes/CustomUI/ZKPAssetTablePicker.h"
#include "Classes/CustomUI/ZKPImagePickerController.h"

#include "platform/core/LocalizedStrings.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <memory>

// `limitSeconds` only stops a hung library: tiles of large photos take their time on a busy machine.
inline std::shared_ptr<ZKPAssetTablePicker> openAlbumByTap(TestDriver& driver, ZKPImagePickerController& picker, int row,
    double limitSeconds = 20)
{
    auto albums = std::dynamic_pointer_cast<ZKPAlbumPickerController>(picker.viewControllers().front());
    EXPECT_TRUE(albums && RunLoop::runUntil([&] { return !albums->assetGroups().empty(); }, limitSeconds));
    if (!albums)
        return nullptr;
    driver.runPending();
    auto cell = albums->tableView()->cellForRowAtIndexPath(IndexPath::forRow(row, 0));
    EXPECT_TRUE(cell);
    if (!cell)
        return nullptr;
    driver.tap(*cell);
    driver.advance(1.0);
    auto grid = std::dynamic_pointer_cast<ZKPAssetTablePicker>(picker.topViewController());
    EXPECT_TRUE(grid);
    if (grid) {
        EXPECT_TRUE(RunLoop::runUntil([&] { return grid->title() != localizedString("Loading"); }, limitSeconds));
    }
    driver.runPending();
    return grid;
}
