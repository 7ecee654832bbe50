/*
 * Holds the process-wide media library. It opens or recreates the store on first use and turns
 * lists of paths into file records in batches. For each new file it starts parsing, thumbnails and
 * online look-ups, and as the grabbers' delegate it writes their results back into files, shows
 * and episodes. Store changes are saved by a timer that waits for the end of each burst, or at
 * once by savePendingChanges(). The parser queue is resumed and stopped with the library screen
 * and drained at exit, before the store goes.
 */
#include "MediaLibrary/QBMediaLibrary.h"

#include "MediaLibrary/FileSizeReader.h"
#include "MediaLibrary/QBCrashPreventer.h"
#include "MediaLibrary/QBFile.h"
#include "MediaLibrary/QBFileParserQueue.h"
#include "MediaLibrary/QBLabel.h"
#include "MediaLibrary/QBMediaLibraryModel.h"
#include "MediaLibrary/QBMetadataSettings.h"
#include "MediaLibrary/QBMovieInfoGrabber.h"
#include "MediaLibrary/QBShow.h"
#include "MediaLibrary/QBShowEpisode.h"
#include "MediaLibrary/QBTVShowEpisodesInfoGrabber.h"
#include "MediaLibrary/QBTVShowInfoGrabber.h"
#include "MediaLibrary/QBThumbnailerQueue.h"
#include "MediaLibrary/QBUpdatePass.h"
#include "platform/core/Clock.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Timer.h"
#include "platform/core/UserDefaults.h"
#include "platform/store/ObjectContext.h"
#include "platform/ui/AlertView.h"

#include <limits>
#include <string_view>
#include <unordered_set>

namespace {

// Kept outside the class so resetSharedMediaLibrary() can drop it; the next sharedMediaLibrary()
// call then builds a new library.
std::shared_ptr<QBMediaLibrary>& sharedInstance()
{
    static std::shared_ptr<QBMediaLibrary> instance;
    return instance;
}

// Copies the record's string `key` into the library record's attribute of the same name; a
// value the record lacks leaves the attribute as it is.
void takeString(const Value::Dictionary& record, const char* key, ManagedObject& target, const char* attribute)
{
    // Only a string value counts; a key holding another type also leaves the attribute unchanged.
    auto it = record.find(key);
    if (it != record.end() && it->second.asString())
        target.setValueForKey(attribute, *it->second.asString());
}

}

std::shared_ptr<QBMediaLibrary> QBMediaLibrary::sharedMediaLibrary()
{
    auto& instance = sharedInstance();
    if (!instance) {
        instance.reset(new QBMediaLibrary);
        // Joins the thumbnailer and parser queues into one.
        QBCrashPreventer::sharedPreventer();
    }
    return instance;
}

void QBMediaLibrary::resetSharedMediaLibrary()
{
    sharedInstance().reset();
}

// The network setting is read once here, so a later change takes effect only in a library made
// after a reset.
QBMediaLibrary::QBMediaLibrary()
    : m_allowNetworkAccess(QBMetadataSettings::allowNetworkAccess())
    , m_libraryFolderPath(Paths::libraryDirectory())
{
}

QBMediaLibrary::~QBMediaLibrary()
{
    // The timers capture only a weak pointer and would find nothing to act on; invalidating them
    // stops them from firing at all.
    if (m_pendingSave)
        m_pendingSave->invalidate();
    if (m_pendingUpdate)
        m_pendingUpdate->invalidate();
}

std::string QBMediaLibrary::databaseFolderPath() const
{
    return m_libraryFolderPath;
}

std::string QBMediaLibrary::thumbnailFolderPath() const
{
    return FileSystem::join(m_libraryFolderPath, "Thumbnails");
}

std::string QBMediaLibrary::storePath() const
{
    return FileSystem::join(databaseFolderPath(), "MediaLibrary.sqlite");
}

std::shared_ptr<const ObjectModel> QBMediaLibrary::managedObjectModel() const
{
    return QBMediaLibraryModel::model();
}

void QBMediaLibrary::removeStoreFiles()
{
    // The empty suffix is the database itself, and the others are SQLite's side files; all are
    // removed together so that no leftover side file is paired with the new database.
    for (const char* suffix : { "", "-wal", "-shm", "-journal" }) {
        std::string path = storePath() + suffix;
        if (FileSystem::exists(path))
            FileSystem::removeItem(path);
    }
    // Thumbnails are named after the records; a new store would hand their names to others.
    if (FileSystem::exists(thumbnailFolderPath()))
        FileSystem::removeItem(thumbnailFolderPath());
}

std::shared_ptr<ObjectContext> QBMediaLibrary::managedObjectContext()
{
    // Only a successful open is cached, so after a failure each call tries again and shows the
    // alert again.
    if (m_managedObjectContext)
        return m_managedObjectContext;
    FileSystem::createDirectory(databaseFolderPath(), 0700);
    std::string error;
    auto context = ObjectContext::open(storePath(), managedObjectModel(), &error);
    // One retry is made after wiping the store files and thumbnails; if that fails too, every
    // caller gets nullptr and does nothing.
    if (!context) {
        logFormat("Media library: a new store replaces the one that cannot be opened (%@)", error);
        removeStoreFiles();
        context = ObjectContext::open(storePath(), managedObjectModel(), &error);
    }
    if (!context) {
        logFormat("Media library: the store cannot be made (%@)", error);
        auto alert = std::make_shared<AlertView>("Corrupted Media Library", "There is nothing we can apparently do about it...",
            AlertAction { "OK", {} });
        alert->show();
        return nullptr;
    }
    m_managedObjectContext = context;
    std::weak_ptr<QBMediaLibrary> weak = weak_from_this();
    // The callback holds the library weakly because the library holds the context, which holds the
    // callback.
    m_contextObservation = context->observeChanges([weak] {
        if (auto self = weak.lock())
            self->contextDidChange();
    });
    // Changes already present when the context is opened still get a save scheduled.
    contextDidChange();
    return context;
}

void QBMediaLibrary::contextDidChange()
{
    if (!m_managedObjectContext || !m_managedObjectContext->hasChanges())
        return;
    // Every change restarts the delay, so a burst is saved once, a second after its end. A
    // burst of thousands of changes keeps one timer: the change only moves the time it is due,
    // and the timer, when it fires early, waits for the rest.
    m_lastChangeDate = Clock::now();
    // Only a missing or spent timer is replaced; while one is armed, a change just moves
    // m_lastChangeDate.
    if (!m_pendingSave || !m_pendingSave->isValid())
        scheduleSave(saveDelaySeconds);
}

void QBMediaLibrary::scheduleSave(double delay)
{
    std::weak_ptr<QBMediaLibrary> weak = weak_from_this();
    m_pendingSave = Timer::singleShot(delay, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // Example with a 1 s delay: the timer is set at t=0 and the last change comes at 0.4 s. At
        // 1 s, remaining is 0.4, so the timer is re-armed for 0.4 s and saves at 1.4 s.
        double remaining = self->m_lastChangeDate + saveDelaySeconds - Clock::now();
        if (remaining > 0)
            self->scheduleSave(remaining);
        else
            self->savePendingChanges();
    });
}

std::shared_ptr<ManagedObject> QBMediaLibrary::createObjectForEntity(const std::string& entityName)
{
    auto context = managedObjectContext();
    return context ? context->insertNewObject(entityName) : nullptr;
}

std::optional<FetchRequest> QBMediaLibrary::fetchRequestForEntity(const std::string& entityName) const
{
    if (!managedObjectModel()->entity(entityName)) {
        logFormat("No entity %@", entityName);
        return std::nullopt;
    }
    return FetchRequest { entityName };
}

std::optional<std::vector<std::shared_ptr<QBFile>>> QBMediaLibrary::filesMatching(const Predicate& predicate)
{
    auto context = managedObjectContext();
    std::string error;
    // Without a context the result is nullopt and nothing is logged; only a failed fetch logs.
    auto files = context ? context->fetch<QBFile>({ "File", predicate }, &error) : std::nullopt;
    if (context && !files)
        logFormat("WARNING: %@", error);
    return files;
}

void QBMediaLibrary::addFilePaths(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    // A long list's sizes are read from now on, beside the look-up and the making of the
    // records; the reader skips the known paths once the look-up has found them.
    FileSizeReader sizes(paths);
    std::vector<Value> urls;
    urls.reserve(paths.size());
    for (auto& path : paths)
        urls.emplace_back(QBFile::fileURLStringFromPath(path));
    // One look-up for all the paths, not one per path.
    auto existing = filesMatching(Predicate::in("url", urls));
    // If the look-up fails, nothing is added, rather than risk making records that duplicate
    // existing ones.
    if (!existing)
        return;
    std::vector<std::string> knownURLs;
    knownURLs.reserve(existing->size());
    for (auto& file : *existing)
        knownURLs.push_back(file->url());
    // The views point into knownURLs and the strings inside urls, and both outlive the set.
    std::unordered_set<std::string_view> known(knownURLs.begin(), knownURLs.end());
    std::vector<size_t> fresh;
    // Example: paths a, b, a with a already stored, so known={a}. Then b is fresh at index 1, and
    // both a's are refused, giving fresh={1}.
    for (size_t i = 0; i < paths.size(); ++i) {
        // A path given twice is added once.
        if (known.insert(*urls[i].asString()).second)
            fresh.push_back(i);
    }
    // The size reader keeps only the positions that will become records.
    sizes.keepOnly(fresh);
    addFiles(paths, urls, fresh, sizes);
}

void QBMediaLibrary::addFilePath(const std::string& path)
{
    const std::vector<std::string> paths { path };
    FileSizeReader sizes(paths);
    // Unlike addFilePaths(), this does no look-up, so a record is made even if one already has
    // this URL.
    addFiles(paths, { Value(QBFile::fileURLStringFromPath(path)) }, { 0 }, sizes);
}

void QBMediaLibrary::addFiles(const std::vector<std::string>& paths, const std::vector<Value>& urls,
    const std::vector<size_t>& positions, FileSizeReader& sizeReader)
{
    // An empty batch returns before the store is opened.
    auto context = positions.empty() ? nullptr : managedObjectContext();
    if (!context)
        return;
    // The whole batch is one change for the observers (and so for the delayed save).
    ObjectContext::ChangeBatch batch(context);
    // The records come with the listed defaults, and files[i] belongs to paths[positions[i]].
    const auto files = context->insert<QBFile>("File", positions.size(),
        { { "currentlyWatching", false }, { "lastPosition", 0.0 }, { "remainingTime", 0.0 }, { "unread", true } });
    for (size_t i = 0; i < files.size(); ++i) {
        const size_t position = positions[i];
        files[i]->setValueForKey("url", urls[position]);
        // The title is the file name without its extension, passed through
        // QBTitleDecrapifier::decrapify.
        files[i]->setTitle(QBTitleDecrapifier::decrapify(FileSystem::deletingPathExtension(FileSystem::lastPathComponent(paths[position]))));
        // This may link the file to an episode and set its kind, which the size loop below then
        // leaves alone.
        fetchMetaDataForFile(files[i]);
    }
    // Only the kinds wait for the sizes. An episode's kind was set by its linking, which comes
    // after the size's kind. An unreadable size counts as 0: a clip.
    const std::vector<uint64_t>& sizes = sizeReader.sizes();
    // Sizes are indexed by position in paths, not by i: with positions={1}, files[0] takes
    // sizes[1].
    for (size_t i = 0; i < files.size(); ++i) {
        if (!files[i]->isShowEpisode())
            files[i]->setType(sizes[positions[i]] >= movieMinimumBytes ? kQBFileTypeMovie : kQBFileTypeClip);
    }
}

void QBMediaLibrary::fetchMetaDataForFile(const std::shared_ptr<QBFile>& file)
{
    if (!file)
        return;
    // Every new file goes to the parser queue; addFile() ignores files already queued or called
    // unsafe.
    QBFileParserQueue::sharedFileParserQueue().addFile(file);
    // With network access, a thumbnail is asked for only when a look-up finds nothing or fails, or
    // when an episode has no artwork.
    if (!m_allowNetworkAccess)
        computeThumbnailForFile(file);
    // A title that parses as an episode is linked locally and gets no movie look-up; otherwise a
    // movie look-up is made only with network access.
    if (auto info = QBTitleDecrapifier::tvShowEpisodeInfoFromString(file->storedTitle())) {
        addTVShowEpisodeWithInfo(*info, file);
    } else if (m_allowNetworkAccess) {
        auto grabber = std::make_shared<QBMovieInfoGrabber>();
        grabber->setUserData(file);
        grabber->setDelegate(weak_from_this());
        grabber->lookUpForTitle(file->storedTitle());
    }
}

void QBMediaLibrary::computeThumbnailForFile(const std::shared_ptr<QBFile>& file)
{
    // A file not yet saved has an identifier never used before, so it has no thumbnail; only
    // catalogued files need the look on disk.
    if (file && (file->isInserted() || !file->hasThumbnail()))
        QBThumbnailerQueue::sharedThumbnailerQueue().addFile(file);
}

void QBMediaLibrary::addTVShowEpisodeWithInfo(const QBEpisodeInfo& info, const std::shared_ptr<QBFile>& file)
{
    if (!file)
        return;
    file->setType(kQBFileTypeTVShowEpisode);
    bool created = false;
    // Only a show newly made with a real name is named and looked up, so adding more files of a
    // known show fetches nothing again.
    auto episode = QBShowEpisode::episodeWithShowName(info.tvShowName.value_or("Untitled TV QBShow"), info.episode, info.season, true, &created);
    if (!episode)
        return;
    if (info.tvShowName && created) {
        if (auto show = episode->show()) {
            show->setName(*info.tvShowName);
            fetchMetaDataForShow(show);
        }
    }
    if (!info.tvShowName)
        episode->setName(file->storedTitle());
    file->setValueForKey("seasonNumber", info.season);
    file->setValueForKey("episodeNumber", info.episode);
    episode->setValueForKey("shouldBeDisplayed", true);
    episode->addObjectForKey("files", file);
    // Linked episodes count as fetched, so startLookUps() does not fetch them again.
    file->setValueForKey("hasFetchedInfo", true);
}

void QBMediaLibrary::fetchMetaDataForShow(const std::shared_ptr<QBShow>& show)
{
    if (!m_allowNetworkAccess || !show)
        return;
    auto grabber = std::make_shared<QBTVShowInfoGrabber>();
    grabber->setUserData(show);
    grabber->setDelegate(weak_from_this());
    // The server time comes first; the title search follows in
    // tvShowInfoGrabberDidFetchServerTime().
    grabber->fetchServerTime();
}

void QBMediaLibrary::updateDatabase()
{
    // With an unlimited slice the pass runs to its end inside this call, holding the main thread
    // for as long as it takes.
    QBUpdatePass pass(shared_from_this());
    while (!pass.step(std::numeric_limits<size_t>::max())) {
    }
}

void QBMediaLibrary::startLookUps()
{
    const Predicate onDisk = Predicate::equals("isOnDisk", true);
    // Files already looked up but left without artwork get thumbnails; Value() stands for an
    // absent artworkURL.
    if (auto withoutArtwork = filesMatching(onDisk && Predicate::equals("hasFetchedInfo", true) && Predicate::equals("artworkURL", Value()))) {
        for (auto& file : *withoutArtwork)
            computeThumbnailForFile(file);
    }
    // Files whose look-up never finished, including those whose grabber failed, are fetched again.
    if (auto notLookedUp = filesMatching(onDisk && Predicate::equals("hasFetchedInfo", false))) {
        for (auto& file : *notLookedUp)
            fetchMetaDataForFile(file);
    }
    if (auto context = managedObjectContext()) {
        // A lastSyncDate of 0 marks shows never synced, or synced when no server time was known.
        if (auto shows = context->fetch<QBShow>({ "Show", Predicate::equals("lastSyncDate", 0) })) {
            for (auto& show : *shows)
                fetchMetaDataForShow(show);
        }
    }
    auto updates = std::make_shared<QBTVShowInfoGrabber>();
    updates->setDelegate(weak_from_this());
    // Without a stored time, the updates are asked for since 0.
    updates->fetchUpdatesSinceServerTime(UserDefaults::standardUserDefaults().integerForKey(lastTVDBUpdateServerTimeKey, 0));
    // One timer, however many passes run meanwhile.
    if (m_pendingUpdate)
        m_pendingUpdate->invalidate();
    std::weak_ptr<QBMediaLibrary> weak = weak_from_this();
    // Each call replaces the timer, so updateDatabase() runs once, one interval after the latest
    // call.
    m_pendingUpdate = Timer::singleShot(updateIntervalSeconds, [weak] {
        if (auto self = weak.lock())
            self->updateDatabase();
    });
}

// Called when the library screen shows; it lets parsing resume.
void QBMediaLibrary::libraryDidAppear()
{
    // A screen appearing on the way out starts no engine work.
    if (!m_hasExited)
        QBFileParserQueue::sharedFileParserQueue().resume();
}

void QBMediaLibrary::libraryDidDisappear()
{
    QBFileParserQueue::sharedFileParserQueue().stop();
}

void QBMediaLibrary::applicationWillStart()
{
    // Done at start, before any file is queued, so files marked as crashers can be refused by the
    // queues.
    QBCrashPreventer::sharedPreventer().markCrasherFiles();
}

void QBMediaLibrary::applicationWillExit()
{
    // Set first, so a libraryDidAppear() run by the main-thread steps during the drain below does
    // not resume the queue.
    m_hasExited = true;
    // Before the store goes: the file in the engine leaves it and is marked as let go.
    QBFileParserQueue::sharedFileParserQueue().stopAndFinishWorkInHand();
    // Runs after the drain, once the file in the engine has been let go.
    QBCrashPreventer::sharedPreventer().cancelAllFileParse();
}

void QBMediaLibrary::save()
{
    std::string error;
    // With no context open, nothing is saved and nothing is logged.
    if (m_managedObjectContext && !m_managedObjectContext->save(&error))
        logFormat("Can't save: %@", error);
}

void QBMediaLibrary::savePendingChanges()
{
    // The pending timer is dropped so it does not save again right after this save.
    if (m_pendingSave) {
        m_pendingSave->invalidate();
        m_pendingSave.reset();
    }
    save();
}

std::shared_ptr<QBLabel> QBMediaLibrary::addNewLabelWithName(const std::string& name)
{
    // Null if the store cannot be opened or the object is not a QBLabel.
    auto label = std::dynamic_pointer_cast<QBLabel>(createObjectForEntity("Label"));
    if (label)
        label->setName(name);
    return label;
}

void QBMediaLibrary::noMetaDataInRemoteDBForFile(const std::shared_ptr<QBFile>& file)
{
    if (!file)
        return;
    file->setValueForKey("noOnlineMetaData", true);
    computeThumbnailForFile(file);
}

void QBMediaLibrary::errorWhenFetchingMetaDataForFile(const std::shared_ptr<QBFile>& file)
{
    computeThumbnailForFile(file);
}

void QBMediaLibrary::noMetaDataInRemoteDBForShow(const std::shared_ptr<QBShow>& show)
{
    if (!show)
        return;
    for (auto& episode : show->episodes()) {
        for (auto& file : episode->files())
            noMetaDataInRemoteDBForFile(file);
    }
}

void QBMediaLibrary::errorWhenFetchingMetaDataForShow(const std::shared_ptr<QBShow>& show)
{
    if (!show)
        return;
    for (auto& episode : show->episodes()) {
        for (auto& file : episode->files())
            errorWhenFetchingMetaDataForFile(file);
    }
}

void QBMediaLibrary::movieInfoGrabberDidFinishGrabbing(QBMovieInfoGrabber& grabber)
{
    // A file deleted during the look-up discards the results.
    auto file = std::dynamic_pointer_cast<QBFile>(grabber.userData());
    if (!file || file->isDeleted())
        return;
    auto& results = grabber.results();
    // Only the first result is used.
    if (results && !results->empty()) {
        const auto& first = results->front();
        for (const char* key : { "artworkURL", "title", "shortSummary", "releaseYear" })
            takeString(first, key, *file, key);
    } else {
        noMetaDataInRemoteDBForFile(file);
    }
    // This is set whether or not results came back, so startLookUps() does not retry the file; the
    // failure path leaves it unset.
    file->setValueForKey("hasFetchedInfo", true);
}

void QBMediaLibrary::movieInfoGrabberDidFailWithError(QBMovieInfoGrabber& grabber, const URLConnection::Error&)
{
    // hasFetchedInfo stays false, so the next startLookUps() tries this file again.
    errorWhenFetchingMetaDataForFile(std::dynamic_pointer_cast<QBFile>(grabber.userData()));
}

void QBMediaLibrary::tvShowInfoGrabberDidFetchServerTime(QBTVShowInfoGrabber& grabber)
{
    // A time never fetched is not stored: 0 would ask the service for every change ever.
    if (auto time = QBTVShowInfoGrabber::serverTime())
        UserDefaults::standardUserDefaults().setObjectForKey(lastTVDBUpdateServerTimeKey, *time);
    // The time is stored even when the show is gone.
    auto show = std::dynamic_pointer_cast<QBShow>(grabber.userData());
    if (!show || show->isDeleted())
        return;
    auto search = std::make_shared<QBTVShowInfoGrabber>();
    search->setUserData(show);
    search->setDelegate(weak_from_this());
    search->lookUpForTitle(show->name());
}

void QBMediaLibrary::tvShowInfoGrabberDidFinishGrabbing(QBTVShowInfoGrabber& grabber)
{
    auto show = std::dynamic_pointer_cast<QBShow>(grabber.userData());
    if (!show || show->isDeleted())
        return;
    auto& results = grabber.results();
    if (!results || results->empty()) {
        noMetaDataInRemoteDBForShow(show);
        // Without a server time this stores 0, so startLookUps() retries the show.
        show->setLastSyncDate(QBTVShowInfoGrabber::serverTime().value_or(0));
        return;
    }
    const auto& first = results->front();
    takeString(first, "id", *show, "theTVDBID");
    takeString(first, "title", *show, "name");
    takeString(first, "shortSummary", *show, "shortSummary");
    takeString(first, "releaseYear", *show, "releaseYear");
    // Without a string id there is no episode look-up, and lastSyncDate is left as it was.
    auto it = first.find("id");
    if (it == first.end() || !it->second.asString())
        return;
    auto episodes = std::make_shared<QBTVShowEpisodesInfoGrabber>();
    episodes->setUserData(show);
    episodes->setDelegate(weak_from_this());
    episodes->lookUpForShowID(*it->second.asString());
}

void QBMediaLibrary::tvShowInfoGrabberDidFailWithError(QBTVShowInfoGrabber& grabber, const URLConnection::Error&)
{
    errorWhenFetchingMetaDataForShow(std::dynamic_pointer_cast<QBShow>(grabber.userData()));
}

void QBMediaLibrary::tvShowInfoGrabberDidFetchUpdates(QBTVShowInfoGrabber&, const std::vector<int64_t>& seriesIDs)
{
    auto context = managedObjectContext();
    if (!context || seriesIDs.empty())
        return;
    std::vector<Value> identifiers;
    // The ids are turned into strings to match theTVDBID, which takeString() stores as text.
    for (int64_t id : seriesIDs)
        identifiers.emplace_back(std::to_string(id));
    if (auto shows = context->fetch<QBShow>({ "Show", Predicate::in("theTVDBID", identifiers) })) {
        for (auto& show : *shows)
            fetchMetaDataForShow(show);
    }
}

void QBMediaLibrary::tvShowEpisodesInfoGrabberDidFinishGrabbing(QBTVShowEpisodesInfoGrabber& grabber)
{
    auto show = std::dynamic_pointer_cast<QBShow>(grabber.userData());
    if (!show || show->isDeleted())
        return;
    // The show and all its episodes from this answer share one sync date.
    const int64_t syncDate = QBTVShowInfoGrabber::serverTime().value_or(0);
    if (grabber.results())
        takeString(*grabber.results(), "serieArtworkURL", *show, "artworkURL");
    if (grabber.episodesResults()) {
        for (auto& record : *grabber.episodesResults()) {
            // A present value that is not an integer also gives nullopt and skips the entry.
            auto season = record.count("seasonNumber") ? record.at("seasonNumber").asInteger() : std::nullopt;
            auto number = record.count("episodeNumber") ? record.at("episodeNumber").asInteger() : std::nullopt;
            // An entry without both numbers matches no episode and would add a new one at
            // every refresh.
            if (!season || !number)
                continue;
            auto episode = QBShowEpisode::episodeWithShow(show, int(*number), int(*season), true);
            if (!episode)
                continue;
            takeString(record, "title", *episode, "name");
            takeString(record, "id", *episode, "theTVDBID");
            takeString(record, "shortSummary", *episode, "shortSummary");
            if (auto it = record.find("artworkURL"); it != record.end() && it->second.asString())
                episode->setArtworkURL(*it->second.asString());
            // Episodes still without artwork fall back to thumbnails of their files.
            if (episode->artworkURL().empty()) {
                for (auto& file : episode->files())
                    computeThumbnailForFile(file);
            }
            episode->setValueForKey("lastSyncDate", syncDate);
        }
    }
    // This is set even when no episode list came back.
    show->setLastSyncDate(syncDate);
}

void QBMediaLibrary::tvShowEpisodesInfoGrabberDidFailWithError(QBTVShowEpisodesInfoGrabber& grabber, const URLConnection::Error&)
{
    // A failed episode look-up leaves each of the show's files unfetched, so they are retried
    // later.
    errorWhenFetchingMetaDataForShow(std::dynamic_pointer_cast<QBShow>(grabber.userData()));
}
