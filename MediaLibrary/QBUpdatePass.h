#pragma once

// The media library's update pass (QBMediaLibrary::updateDatabase) cut into steps, so a
// catalogue of thousands of files can be brought up to date a slice at a time between turns
// of the main loop. Each step does one look-up in the store, or the work of at most
// `sliceSize` files; the steps together do exactly what the pass does at once, in its order:
// which files are on disk (saved slice by slice), then the parse queued for the files without
// tracks, then the thumbnails (or, with network use on, the look-ups).
//
// Main thread only, like the library.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QBFile;
class QBMediaLibrary;

class QBUpdatePass {
public:
    explicit QBUpdatePass(std::shared_ptr<QBMediaLibrary> library);

    // Does the next step; answers whether the pass is over.
    bool step(size_t sliceSize);
    bool isFinished() const { return m_stage == Stage::Finished; }

private:
    enum class Stage { FetchAll, MarkOnDisk, FetchUnparsed, QueueParse, FetchPresent, QueueThumbnails, LookUps, Finished };
    // Runs `work` on the next slice of m_files; moves on to `next` after the last.
    template<typename Work>
    void forSlice(size_t sliceSize, Stage next, Work work);
    void fetch(std::optional<std::vector<std::shared_ptr<QBFile>>> files, Stage next);

    std::shared_ptr<QBMediaLibrary> m_library;
    Stage m_stage { Stage::FetchAll };
    std::vector<std::shared_ptr<QBFile>> m_files;
    size_t m_position { 0 };
};
