/*
 * The work comes in two steps: runEngine only asks the engine for the path's media info and keeps
 * it, touching no record, and apply later writes that info into the file and its context.
 * owningQueue ties the operation to the shared parser queue.
 */
#include "MediaLibrary/QBParsingOperation.h"

#include "MediaLibrary/QBFile.h"
#include "MediaLibrary/QBFileParserQueue.h"
#include "platform/store/ObjectContext.h"

void QBParsingOperation::runEngine(const std::string& path, std::stop_token stop)
{
    // The result is kept whatever it is; apply checks whether there is one.
    m_info = MediaInfoParser::parseFile(path, MediaInfoParser::defaultDeadlineSeconds, std::move(stop));
}

void QBParsingOperation::apply(QBFile& file)
{
    auto context = file.managedObjectContext();
    // Without info, or for a file no longer in a context, the file keeps its old tracks and
    // duration.
    if (!m_info || !context)
        return;
    std::vector<std::shared_ptr<ManagedObject>> tracks;
    for (auto& track : m_info->tracks) {
        std::shared_ptr<ManagedObject> record;
        // Tracks of any other kind get no record and are skipped.
        if (track.kind == MediaTrackInfo::Kind::Video) {
            record = context->insertNewObject("VideoTrackInformation");
            record->setValueForKey("width", int64_t(track.width));
            record->setValueForKey("height", int64_t(track.height));
        } else if (track.kind == MediaTrackInfo::Kind::Audio) {
            record = context->insertNewObject("AudioTrackInformation");
            // The field has always held the sample rate.
            record->setValueForKey("bitrate", int64_t(track.rate));
            record->setValueForKey("channelsNumber", int64_t(track.channels));
        }
        if (record)
            tracks.push_back(std::move(record));
    }
    // The old track records would be left pointing nowhere; they go.
    for (auto& old : file.objectsForKey("tracks"))
        context->deleteObject(old);
    file.setObjectsForKey("tracks", tracks);
    // Info without a length leaves the old duration in place.
    if (m_info->durationMs)
        file.setValueForKey("duration", *m_info->durationMs);
}

QBFileWorkQueue& QBParsingOperation::owningQueue()
{
    return QBFileParserQueue::sharedFileParserQueue();
}
