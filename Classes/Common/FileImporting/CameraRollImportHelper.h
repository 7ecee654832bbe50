#pragma once

// Copies pictures and videos chosen in the camera-roll picker into a vault folder. Set the
// destination folder, the presenting screen and the delegate, then start(); without all three
// start() does nothing. The picker offers only videos under "Videos", only photos under
// "Pictures", everything elsewhere.
//
// The copy runs on a background thread under the overlay, with the progress text "n of m".
// Pictures are redrawn upright and written as JPEGs; videos are exported as they are. Into the
// root, pictures go to "Pictures" and videos to "Videos". A file is listed in the tree only
// once written (a video's entry leaves again if its export fails or is cancelled), every tree
// step runs on the main thread, and every folder that received files gets its preferences
// saved. The import ends with importDidFinished, also after a cancel; then an alert says how
// many of the chosen items were not imported, when any were not.

#include "Classes/Common/FileImporting/FileImportHelper.h"
#include "Classes/CustomUI/ZKPImagePickerControllerDelegate.h"

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Asset;

class CameraRollImportHelper : public FileImportHelper, public ZKPImagePickerControllerDelegate {
public:
    // Assets handled so far in the running import.
    int exportCount() const { return m_exportCount; }
    // Chosen assets that the last import did not bring into the vault.
    int notImportedCount() const { return m_notImportedCount; }

    void start() override;

    void zkpImagePickerController(const std::shared_ptr<ZKPImagePickerController>& picker,
        const std::vector<std::shared_ptr<Asset>>& didFinishPickingMediaWithAsserts) override;
    void zkpImagePickerControllerDidCancel(const std::shared_ptr<ZKPImagePickerController>& picker) override;

protected:
    // Hands the progress (a number from 0 to 1 and its text) to the overlay. Called on the
    // import thread, which waits until the overlay shows it.
    virtual void setProgress(float progress, const std::string& text);

private:
    void pickingItemsFromCameraRollThread(const std::vector<std::shared_ptr<Asset>>& assets);
    bool importPhoto(const Asset& asset);
    bool importVideo(const Asset& asset);
    std::shared_ptr<Directory> targetForType(int type);
    void finishPickingMediaFiles();

    std::atomic<int> m_exportCount { 0 };
    std::atomic<int> m_notImportedCount { 0 };
    std::set<std::shared_ptr<Directory>> m_receivingFolders;
};
