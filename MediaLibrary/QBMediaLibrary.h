#pragma once

// The media library: the catalogue of video files in the store Library/"MediaLibrary.sqlite",
// with their thumbnails in Library/"Thumbnails". Files come in by path; each is parsed and
// thumbnailed by the engine (QBFileParserQueue, QBThumbnailerQueue), recognised as a TV
// episode from its name and linked to its show, and, with network use on, looked up at the
// metadata services. Changes are saved one second after the last of a burst.
//
// A store file that cannot be opened is replaced by a new one (and the thumbnails, named
// after the old records, go with it); when even that fails the user sees "Corrupted Media
// Library" and every operation does nothing until a later request opens the store.
//
// One process-wide instance, main thread only.

#include "MediaLibrary/QBMovieInfoGrabberDelegate.h"
#include "MediaLibrary/QBTVShowEpisodesInfoGrabberDelegate.h"
#include "MediaLibrary/QBTVShowInfoGrabberDelegate.h"
#include "MediaLibrary/QBTitleDecrapifier.h"
#include "platform/store/FetchRequest.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class FileSizeReader;
class ManagedObject;
class ObjectContext;
class ObjectModel;
class QBFile;
class QBLabel;
class QBShow;
class Timer;

class QBMediaLibrary : public QBMovieInfoGrabberDelegate,
                       public QBTVShowInfoGrabberDelegate,
                       public QBTVShowEpisodesInfoGrabberDelegate,
                       public std::enable_shared_from_this<QBMediaLibrary> {
public:
    static constexpr const char* lastTVDBUpdateServerTimeKey = "QBLastTVDBUpdateServerTime";
    // Files from this size up are movies; smaller ones are clips.
    static constexpr uint64_t movieMinimumBytes = 150'000'000;
    static constexpr double saveDelaySeconds = 1.0;
    static constexpr double updateIntervalSeconds = 3600.0;

    static std::shared_ptr<QBMediaLibrary> sharedMediaLibrary();
    // Tests: drops the shared library (its store closes); the next call makes a new one.
    static void resetSharedMediaLibrary();

    ~QBMediaLibrary() override;

    // nullptr while the store cannot be opened.
    std::shared_ptr<ObjectContext> managedObjectContext();
    std::shared_ptr<const ObjectModel> managedObjectModel() const;
    std::shared_ptr<ManagedObject> createObjectForEntity(const std::string& entityName);
    // nullopt (logged "No entity") for an entity the model lacks.
    std::optional<FetchRequest> fetchRequestForEntity(const std::string& entityName) const;

    void addFilePaths(const std::vector<std::string>& paths);
    void addFilePath(const std::string& path);
    void fetchMetaDataForFile(const std::shared_ptr<QBFile>& file);
    void computeThumbnailForFile(const std::shared_ptr<QBFile>& file);
    void addTVShowEpisodeWithInfo(const QBEpisodeInfo& info, const std::shared_ptr<QBFile>& file);
    void fetchMetaDataForShow(const std::shared_ptr<QBShow>& show);
    // The update pass, at once (QBUpdatePass runs it a slice at a time).
    void updateDatabase();

    // The shared work queue resumes / stops (the operation in hand goes on to its end).
    void libraryDidAppear();
    void libraryDidDisappear();
    void applicationWillStart();
    // The end of the program, before the store goes: the work queue stops for good, the file
    // in the engine is let go of and its mark cleared and saved, and nothing is left running.
    void applicationWillExit();

    void save();
    void savePendingChanges();
    std::shared_ptr<QBLabel> addNewLabelWithName(const std::string& name);

    std::string thumbnailFolderPath() const;
    std::string databaseFolderPath() const;
    std::string storePath() const;

    bool allowNetworkAccess() const { return m_allowNetworkAccess; }
    void setAllowNetworkAccess(bool allow) { m_allowNetworkAccess = allow; }

    void noMetaDataInRemoteDBForFile(const std::shared_ptr<QBFile>& file);
    void errorWhenFetchingMetaDataForFile(const std::shared_ptr<QBFile>& file);
    void noMetaDataInRemoteDBForShow(const std::shared_ptr<QBShow>& show);
    void errorWhenFetchingMetaDataForShow(const std::shared_ptr<QBShow>& show);

    void movieInfoGrabberDidFinishGrabbing(QBMovieInfoGrabber& grabber) override;
    void movieInfoGrabberDidFailWithError(QBMovieInfoGrabber& grabber, const URLConnection::Error& error) override;
    void tvShowInfoGrabberDidFetchServerTime(QBTVShowInfoGrabber& grabber) override;
    void tvShowInfoGrabberDidFinishGrabbing(QBTVShowInfoGrabber& grabber) override;
    void tvShowInfoGrabberDidFailWithError(QBTVShowInfoGrabber& grabber, const URLConnection::Error& error) override;
    void tvShowInfoGrabberDidFetchUpdates(QBTVShowInfoGrabber& grabber, const std::vector<int64_t>& seriesIDs) override;
    void tvShowEpisodesInfoGrabberDidFinishGrabbing(QBTVShowEpisodesInfoGrabber& grabber) override;
    void tvShowEpisodesInfoGrabberDidFailWithError(QBTVShowEpisodesInfoGrabber& grabber, const URLConnection::Error& error) override;

private:
    friend class QBUpdatePass;
    QBMediaLibrary();
    // The update pass's end with network use on: look-ups for what lacks them, and the pass
    // again in an hour.
    void startLookUps();
    void removeStoreFiles();
    void contextDidChange();
    void scheduleSave(double delay);
    // The files at `positions` of `paths` are new, in that order; `urls` are the file URLs of
    // `paths` and `sizes` reads their sizes.
    void addFiles(const std::vector<std::string>& paths, const std::vector<Value>& urls, const std::vector<size_t>& positions,
        FileSizeReader& sizes);
    std::optional<std::vector<std::shared_ptr<QBFile>>> filesMatching(const Predicate& predicate);

    std::shared_ptr<ObjectContext> m_managedObjectContext;
    std::shared_ptr<void> m_contextObservation;
    bool m_allowNetworkAccess { false };
    // The home folder is fixed for the life of the process (tests make a new library for a new one).
    std::string m_libraryFolderPath;
    std::shared_ptr<Timer> m_pendingSave;
    double m_lastChangeDate { 0 };
    std::shared_ptr<Timer> m_pendingUpdate;
    bool m_hasExited { false };
};
