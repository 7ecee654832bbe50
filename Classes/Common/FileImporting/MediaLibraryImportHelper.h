#pragma once

// Copies one song or music video picked in the music-library picker into a vault folder. Set
// the destination folder, the presenting screen and the delegate, then start(); without all
// three start() does nothing.
//
// Into the root, or anywhere below "Videos" or "Audio", music videos go to "Videos" and songs
// to "Audio"; elsewhere the item stays in the shown folder. The file is named after the
// item's title (made one safe name first: the title is outside input), with "_2", "_3", ...
// when the name is taken. The export runs under the overlay with a progress bar that a 0.1 s
// timer keeps up to date; whatever way the import ends, the timer stops, a failed item leaves
// neither a listed file nor a file on disk, and importDidFinished is sent.

#include "Classes/Common/FileImporting/FileImportHelper.h"
#include "platform/media/MediaPickerControllerDelegate.h"

#include <memory>
#include <string>

class Timer;
class VKLibraryImport;

class MediaLibraryImportHelper : public FileImportHelper, public MediaPickerControllerDelegate {
public:
    static constexpr double progressInterval = 0.1;
    // Names made from titles keep to this many bytes, leaving room for a number and the
    // extension in a file name.
    static constexpr size_t maximumTitleBytes = 200;

    ~MediaLibraryImportHelper() override;

    void start() override;

    void mediaPickerDidPickMediaItems(const std::shared_ptr<MediaPickerController>& mediaPicker,
        const std::vector<MediaItem>& mediaItemCollection) override;
    void mediaPickerDidCancel(const std::shared_ptr<MediaPickerController>& mediaPicker) override;

    // One name for a file from a title: its last path component, without control characters,
    // cut to maximumTitleBytes at a character boundary; empty when nothing usable is left.
    static std::string fileBaseNameForTitle(const std::string& title);

    // The timer that shows the export's progress; none while no export runs.
    std::shared_ptr<Timer> progressTimerForTesting() const { return m_progressTimer; }

private:
    void exportAssetAtURLThread(const Value& handOver);
    void progressTimer(const std::shared_ptr<VKLibraryImport>& exporter);
    void exportDidEnd(VKLibraryImport& exporter, const std::shared_ptr<File>& file, const std::shared_ptr<Directory>& target,
        bool idleTimerWasDisabled);
    void importFailed(const std::shared_ptr<File>& file, const std::shared_ptr<Directory>& target, bool idleTimerWasDisabled);
    void createThumbnailsForFile(const std::shared_ptr<File>& file);
    void finishPickingMediaFiles();
    void stopProgressTimer();
    std::shared_ptr<Directory> targetForType(int type);

    // Main thread only.
    std::shared_ptr<Timer> m_progressTimer;
};
