#include "MediaLibrary/QBUpdatePass.h"

#include "MediaLibrary/QBFile.h"
#include "MediaLibrary/QBFileParserQueue.h"
#include "MediaLibrary/QBMediaLibrary.h"
#include "platform/core/FileSystem.h"
#include "platform/store/ObjectContext.h"

#include <algorithm>

QBUpdatePass::QBUpdatePass(std::shared_ptr<QBMediaLibrary> library)
    : m_library(std::move(library))
{
}

void QBUpdatePass::fetch(std::optional<std::vector<std::shared_ptr<QBFile>>> files, Stage next)
{
    m_files = files.value_or(std::vector<std::shared_ptr<QBFile>> {});
    m_position = 0;
    m_stage = next;
}

template<typename Work>
void QBUpdatePass::forSlice(size_t sliceSize, Stage next, Work work)
{
    const size_t end = std::min(m_files.size(), m_position + std::max<size_t>(sliceSize, 1));
    for (; m_position < end; ++m_position)
        work(m_files[m_position]);
    if (m_position >= m_files.size()) {
        m_files.clear();
        m_stage = next;
    }
}

bool QBUpdatePass::step(size_t sliceSize)
{
    QBMediaLibrary& library = *m_library;
    const Predicate onDisk = Predicate::equals("isOnDisk", true);
    switch (m_stage) {
    case Stage::FetchAll: {
        auto all = library.filesMatching(Predicate());
        if (!all)
            m_stage = Stage::Finished;
        else
            fetch(std::move(all), Stage::MarkOnDisk);
        break;
    }
    case Stage::MarkOnDisk: {
        {
            ObjectContext::ChangeBatch batch(library.managedObjectContext());
            forSlice(sliceSize, Stage::FetchUnparsed, [](const std::shared_ptr<QBFile>& file) {
                bool present = FileSystem::exists(file->path());
                // A file that went away may come back repaired: it gets another chance then.
                if (!present)
                    file->setIsSafe(true);
                file->setValueForKey("isOnDisk", present);
            });
        }
        // The next condition reads other records (a file's tracks). Over unsaved changes the
        // store judges it record by record in memory, each look at a file's tracks walking
        // every unsaved record: after a scan of thousands of new files that costs the square of
        // their number. Saved first, SQL judges it in one query; saved slice by slice, no save
        // writes more than a slice.
        library.savePendingChanges();
        break;
    }
    case Stage::FetchUnparsed:
        fetch(library.filesMatching(onDisk && Predicate::countOf("tracks", Predicate::Comparison::Equal, 0)), Stage::QueueParse);
        break;
    case Stage::QueueParse:
        forSlice(sliceSize, Stage::FetchPresent,
            [](const std::shared_ptr<QBFile>& file) { QBFileParserQueue::sharedFileParserQueue().addFile(file); });
        break;
    case Stage::FetchPresent:
        if (library.allowNetworkAccess())
            m_stage = Stage::LookUps;
        else
            fetch(library.filesMatching(onDisk), Stage::QueueThumbnails);
        break;
    case Stage::QueueThumbnails:
        forSlice(sliceSize, Stage::Finished, [&](const std::shared_ptr<QBFile>& file) { library.computeThumbnailForFile(file); });
        break;
    case Stage::LookUps:
        library.startLookUps();
        m_stage = Stage::Finished;
        break;
    case Stage::Finished:
        break;
    }
    return isFinished();
}
