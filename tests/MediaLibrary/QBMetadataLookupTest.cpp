/*
 * Tests for the online metadata lookups. A stub HTTP server stands in for both the movie and the
 * TV service, SetUp writes its address and keys into user defaults, and a Recorder delegate logs
 * each message the grabbers send. They cover request escaping, parsing replies into value
 * dictionaries, refusing replies that are unsafe to parse or too large, lenient number reading,
 * the cached server time, failure reporting and service address parsing. With network access on,
 * they also check how the library applies matches to files and shows. Waits go through
 * RunLoop::runUntil, and Clock::advance drives the timers.
 */
#include "tests/MediaLibrary/MediaLibraryFixture.h"

#include "MediaLibrary/QBMetadataSettings.h"
#include "MediaLibrary/QBMovieInfoGrabber.h"
#include "MediaLibrary/QBShow.h"
#include "MediaLibrary/QBShowEpisode.h"
#include "MediaLibrary/QBTVShowEpisodesInfoGrabber.h"
#include "MediaLibrary/QBTVShowInfoGrabber.h"
#include "platform/core/UserDefaults.h"
#include "tests/support/StubHTTPServer.h"

namespace {

// The keys only need to appear verbatim in the expected request paths.
const char* const movieKey = "0123456789abcdef0123456789abcdef";
const char* const tvKey = "0123456789ABCDEF";

// Turns reply text into the byte buffer the parsers take.
Value::Data bytes(const std::string& text)
{
    return Value::Data(text.begin(), text.end());
}

// Three movie nodes, where the middle one has no id and must be skipped. The first has both a
// thumb and a cover poster, and the third only a cover backdrop.
const std::string movieReply = R"(<?xml version="1.0" encoding="UTF-8"?>
<results><moviematches>
  <movie><id>1</id><title>Avatar</title><short_overview>Blue people.</short_overview><release>2009-12-18</release>
    <poster size="thumb">http://img.test/thumb.jpg</poster><poster size="cover">http://img.test/cover.jpg</poster></movie>
  <movie><title>No identifier</title></movie>
  <movie><id>2</id><title>Avatar 2</title><release>2009</release><backdrop size="cover">http://img.test/back.jpg</backdrop></movie>
</moviematches></results>)";

// The banner is a relative path that the grabber resolves against the service address.
const std::string seriesReply = R"(<Data><Series><seriesid>80348</seriesid><SeriesName>Show Name</SeriesName>
<Overview>A show.</Overview><FirstAired>2007-09-24</FirstAired><banner>graphical/80348.jpg</banner></Series></Data>)";

// The third episode has no season or episode number, and the second has no name or image file.
const std::string episodesReply = R"(<Data><Series><id>80348</id><poster>posters/80348-1.jpg</poster></Series>
<Episode><id>501</id><EpisodeName>Pilot</EpisodeName><EpisodeNumber>2</EpisodeNumber><SeasonNumber>1</SeasonNumber>
  <Overview>It starts.</Overview><filename>episodes/501.jpg</filename></Episode>
<Episode><id>502</id><EpisodeNumber>3</EpisodeNumber><SeasonNumber>1</SeasonNumber></Episode>
<Episode><id>503</id><EpisodeName>No numbers</EpisodeName></Episode></Data>)";

// Records every delegate message, in order.
class Recorder : public QBMovieInfoGrabberDelegate, public QBTVShowInfoGrabberDelegate, public QBTVShowEpisodesInfoGrabberDelegate {
public:
    // Messages in arrival order, so tests can check both which messages came and how many.
    std::vector<std::string> events;
    // The ids from the latest updates message, replaced on each call.
    std::vector<int64_t> updates;

    void movieInfoGrabberDidFinishGrabbing(QBMovieInfoGrabber&) override { events.push_back("movie finished"); }
    void movieInfoGrabberDidFailWithError(QBMovieInfoGrabber&, const URLConnection::Error&) override { events.push_back("movie failed"); }
    void tvShowInfoGrabberDidFinishGrabbing(QBTVShowInfoGrabber&) override { events.push_back("series finished"); }
    void tvShowInfoGrabberDidFailWithError(QBTVShowInfoGrabber&, const URLConnection::Error&) override { events.push_back("series failed"); }
    void tvShowInfoGrabberDidFetchServerTime(QBTVShowInfoGrabber&) override { events.push_back("server time"); }
    void tvShowInfoGrabberDidFetchUpdates(QBTVShowInfoGrabber&, const std::vector<int64_t>& ids) override
    {
        events.push_back("updates");
        updates = ids;
    }
    void tvShowEpisodesInfoGrabberDidFinishGrabbing(QBTVShowEpisodesInfoGrabber&) override { events.push_back("episodes finished"); }
    void tvShowEpisodesInfoGrabberDidFailWithError(QBTVShowEpisodesInfoGrabber&, const URLConnection::Error&) override
    {
        events.push_back("episodes failed");
    }

    // Runs the run loop until at least count messages have arrived and returns whether that
    // happened.
    bool waitForEvents(size_t count) { return RunLoop::runUntil([&] { return events.size() >= count; }); }
};

class QBMetadataLookupTest : public MediaLibraryFixture {
protected:
    // The base fixture is set up first. Then both services are pointed at the stub.
    void SetUp() override
    {
        MediaLibraryFixture::SetUp();
        auto& defaults = UserDefaults::standardUserDefaults();
        defaults.setObjectForKey(QBMetadataSettings::movieServiceAddressKey, m_server.baseAddress());
        defaults.setObjectForKey(QBMetadataSettings::movieServiceAPIKeyKey, movieKey);
        defaults.setObjectForKey(QBMetadataSettings::tvShowServiceAddressKey, m_server.baseAddress());
        defaults.setObjectForKey(QBMetadataSettings::tvShowServiceAPIKeyKey, tvKey);
        // The server time is static state, so it is cleared here to stop a time cached by an
        // earlier test from skipping a request.
        QBTVShowInfoGrabber::resetServerTime();
        m_recorder = std::make_shared<Recorder>();
    }

    // Every grabber reports to the one shared recorder, so messages from grabbers the test has
    // already dropped are still counted.
    template<typename Grabber>
    std::shared_ptr<Grabber> grabber()
    {
        auto made = std::make_shared<Grabber>();
        made->setDelegate(m_recorder);
        return made;
    }

    std::string base() const { return m_server.baseAddress(); }

    StubHTTPServer m_server;
    std::shared_ptr<Recorder> m_recorder;
};

TEST_F(QBMetadataLookupTest, aMovieSearchEscapesTheTitleAndReadsTheMatches)
{
    // Percent encoding of the title: é becomes its UTF-8 bytes %C3%A9, the space %20, & %26, /
    // %2F, ? %3F and # %23. Without this, & and # would break the query.
    const std::string target = std::string("/2.0/Movie.search?title=Am%C3%A9lie%20%26%20Co%2F2%3F%23&api_key=") + movieKey;
    m_server.setReply(target, { 200, movieReply });
    auto lookup = grabber<QBMovieInfoGrabber>();
    lookup->lookUpForTitle("Amélie & Co/2?#");
    // The grabber must keep itself alive until it reports, or the message below would never come.
    lookup.reset(); // the lookup keeps itself alive until it reports
    ASSERT_TRUE(m_recorder->waitForEvents(1));
    EXPECT_EQ(m_server.requests(), std::vector<std::string> { target });
    EXPECT_EQ(m_recorder->events, std::vector<std::string> { "movie finished" });
}

TEST_F(QBMetadataLookupTest, movieRecordsComeFromNodesWithAnIdentifier)
{
    // Only the two nodes with an id become records, and the id itself is left out of the
    // dictionary.
    auto records = QBMovieInfoGrabber::resultsFromReply(bytes(movieReply));
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    // The cover poster wins over the thumb, and the release date gives just its year.
    Value::Dictionary first { { "title", "Avatar" }, { "shortSummary", "Blue people." }, { "releaseYear", "2009" },
        { "artworkURL", "http://img.test/cover.jpg" } };
    EXPECT_EQ((*records)[0], first);
    // Missing overview and year come back as empty strings. A bare "2009" is not a full date, so
    // it gives no year. Without a poster, the cover backdrop is the artwork.
    Value::Dictionary second { { "title", "Avatar 2" }, { "shortSummary", "" }, { "releaseYear", "" },
        { "artworkURL", "http://img.test/back.jpg" } };
    EXPECT_EQ((*records)[1], second);

    // A poster without a size attribute is still used, and a node with no image gets no artworkURL
    // key at all.
    auto plainPoster = QBMovieInfoGrabber::resultsFromReply(
        bytes("<results><moviematches><movie><id>3</id><poster>http://img.test/p.jpg</poster></movie>"
              "<movie><id>4</id></movie></moviematches></results>"));
    EXPECT_EQ((*plainPoster)[0].at("artworkURL"), Value("http://img.test/p.jpg"));
    EXPECT_FALSE((*plainPoster)[1].count("artworkURL"));

    // An empty reply, one that is not XML, one with no movie list and an HTML error page all give
    // no results.
    for (const char* reply : { "", "not xml at all", "<results><nothing/></results>", "<html><body>Error</body></html>" })
        EXPECT_FALSE(QBMovieInfoGrabber::resultsFromReply(bytes(reply))) << reply;
}

TEST_F(QBMetadataLookupTest, repliesWithADocumentTypeOrPastTheSizeLimitAreRefused)
{
    // Three levels of entities, each ten times the one below, would expand the title to 1000
    // characters. The reply is refused outright because it declares a document type.
    const std::string laughs = R"(<?xml version="1.0"?><!DOCTYPE results [<!ENTITY a "aaaaaaaaaa">
<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>
<results><moviematches><movie><id>1</id><title>&c;</title></movie></moviematches></results>)";
    EXPECT_FALSE(QBMovieInfoGrabber::resultsFromReply(bytes(laughs)));
    // An entity pointing at a local file must not be resolved, so this reply is refused too.
    const std::string external = R"(<?xml version="1.0"?><!DOCTYPE results [<!ENTITY x SYSTEM "file:///etc/passwd">]>
<results><moviematches><movie><id>1</id><title>&x;</title></movie></moviematches></results>)";
    EXPECT_FALSE(QBMovieInfoGrabber::resultsFromReply(bytes(external)));
    // The title alone is maximumBytes long, so with the markup around it the reply is past the
    // limit.
    std::string huge = "<results><moviematches><movie><id>1</id><title>" + std::string(QBXMLReply::maximumBytes, 'x')
        + "</title></movie></moviematches></results>";
    EXPECT_FALSE(QBMovieInfoGrabber::resultsFromReply(bytes(huge)));
}

TEST_F(QBMetadataLookupTest, numbersAndYearsAreReadLeniently)
{
    struct Case {
        const char* text;
        std::optional<int64_t> number;
    };
    // Reading skips leading whitespace, including newlines, takes an optional sign and stops at
    // the first non-digit. Text with no leading digits gives no number.
    const Case cases[] = { { " 42abc", 42 }, { "abc", std::nullopt }, { "-7", -7 }, { "+8", 8 }, { "", std::nullopt }, { "\n 9", 9 } };
    for (auto& c : cases) {
        QBXMLReply reply(bytes(std::string("<n>") + c.text + "</n>"));
        EXPECT_EQ(reply.numberValueForXPath(reply.rootElement(), "."), c.number) << c.text;
    }
    QBXMLReply reply(bytes("<n/>"));
    // A path that matches no node gives no number rather than 0.
    EXPECT_EQ(reply.numberValueForXPath(reply.rootElement(), "./missing"), std::nullopt);
    // A year comes only from a full, valid year-month-day date, so a bare year or month 13 gives
    // none.
    EXPECT_EQ(QBXMLReply::yearOfDate("2009-12-18"), "2009");
    EXPECT_EQ(QBXMLReply::yearOfDate("2009"), std::nullopt);
    EXPECT_EQ(QBXMLReply::yearOfDate("2009-13-40"), std::nullopt);
}

TEST_F(QBMetadataLookupTest, aSeriesSearchAndAnEpisodeListReadTheirRecords)
{
    m_server.setReply("/api/GetSeries.php?seriesname=Show%20Name", { 200, seriesReply });
    // The episode list path carries the TV key and the series id.
    m_server.setReply(std::string("/api/") + tvKey + "/series/80348/all/en.xml", { 200, episodesReply });
    auto series = grabber<QBTVShowInfoGrabber>();
    series->lookUpForTitle("Show Name");
    auto episodes = grabber<QBTVShowEpisodesInfoGrabber>();
    episodes->lookUpForShowID("80348");
    ASSERT_TRUE(m_recorder->waitForEvents(2));

    ASSERT_TRUE(series->results());
    // The banner becomes the service address plus "/banners/" plus the relative path, and the year
    // again comes from the first-aired date.
    Value::Dictionary show { { "title", "Show Name" }, { "id", "80348" }, { "shortSummary", "A show." }, { "releaseYear", "2007" },
        { "banner", base() + "/banners/graphical/80348.jpg" } };
    EXPECT_EQ(series->results()->at(0), show);

    // The series poster in the episode reply becomes the show's artwork under serieArtworkURL.
    EXPECT_EQ(episodes->results()->at("serieArtworkURL"), Value(base() + "/banners/posters/80348-1.jpg"));
    // The entry without numbers is still returned here, and it is left to the library to ignore
    // it.
    ASSERT_EQ(episodes->episodesResults()->size(), 3u);
    // Ids stay strings while season and episode numbers are integers. Artwork is built from the
    // image file name the same way the banner is.
    Value::Dictionary pilot { { "id", "501" }, { "title", "Pilot" }, { "shortSummary", "It starts." }, { "episodeNumber", 2 },
        { "seasonNumber", 1 }, { "artworkURL", base() + "/banners/episodes/501.jpg" } };
    EXPECT_EQ(episodes->episodesResults()->at(0), pilot);
    EXPECT_FALSE(episodes->episodesResults()->at(1).count("artworkURL")) << "no file name, no artwork";

    // With two Series nodes, it is unclear which poster belongs to the show, so no series artwork
    // is given.
    auto twoSeries = QBTVShowEpisodesInfoGrabber::parseReply(
        bytes("<Data><Series><poster>a.jpg</poster></Series><Series><poster>b.jpg</poster></Series><Episode><id>1</id></Episode></Data>"),
        QUrl("http://tv.test"));
    EXPECT_FALSE(twoSeries.results->count("serieArtworkURL"));
    // A reply with no Episode nodes gives neither results nor episode records.
    auto none = QBTVShowEpisodesInfoGrabber::parseReply(bytes("<Data><Series><poster>a.jpg</poster></Series></Data>"), QUrl("http://tv.test"));
    EXPECT_FALSE(none.results);
    EXPECT_FALSE(none.episodesResults);
}

// Worked timing: the first fetch asks the server and holds 1234. At 299 s the held time is reused,
// with no request and the message sent at once. At 301 s, past five minutes, a new request goes
// out.
TEST_F(QBMetadataLookupTest, aFetchedServerTimeIsReusedForFiveMinutes)
{
    m_server.setReply("/api/Updates.php?type=none", { 200, "<Items><Time>1234</Time></Items>" });
    grabber<QBTVShowInfoGrabber>()->fetchServerTime();
    ASSERT_TRUE(m_recorder->waitForEvents(1));
    EXPECT_EQ(QBTVShowInfoGrabber::serverTime(), 1234);

    Clock::advance(299);
    grabber<QBTVShowInfoGrabber>()->fetchServerTime();
    // There is no wait here, so the second message must have been sent during the call itself.
    EXPECT_EQ(m_recorder->events.size(), 2u) << "told at once, from the held time";
    EXPECT_EQ(m_server.requests().size(), 1u);

    Clock::advance(2);
    // A 500 reply with a body that would otherwise parse.
    m_server.setReply("/api/Updates.php?type=none", { 500, "<Items><Time>9999</Time></Items>" });
    grabber<QBTVShowInfoGrabber>()->fetchServerTime();
    ASSERT_TRUE(m_recorder->waitForEvents(3));
    EXPECT_EQ(m_server.requests().size(), 2u);
    EXPECT_EQ(QBTVShowInfoGrabber::serverTime(), 1234) << "a failed request leaves the held time";
    // The failed fetch still reports "server time" rather than a failure.
    EXPECT_EQ(m_recorder->events, (std::vector<std::string> { "server time", "server time", "server time" }));
}

TEST_F(QBMetadataLookupTest, updatesListTheChangedSeriesAndAFailedRequestSaysNothing)
{
    // The second id has a leading space and is still read, and the reply's time replaces the held
    // server time.
    m_server.setReply("/api/Updates.php?type=all&time=1000", { 200, "<Items><Time>2000</Time><Series>7</Series><Series> 8</Series></Items>" });
    grabber<QBTVShowInfoGrabber>()->fetchUpdatesSinceServerTime(1000);
    ASSERT_TRUE(m_recorder->waitForEvents(1));
    EXPECT_EQ(m_recorder->updates, (std::vector<int64_t> { 7, 8 }));
    EXPECT_EQ(QBTVShowInfoGrabber::serverTime(), 2000);

    // No reply is set up for time=5, so the request fails. The test waits for it to be made and
    // then checks that no delegate message follows within 0.3 s.
    grabber<QBTVShowInfoGrabber>()->fetchUpdatesSinceServerTime(5);
    ASSERT_TRUE(m_server.waitForRequests(2));
    EXPECT_FALSE(RunLoop::runUntil([&] { return m_recorder->events.size() > 1; }, 0.3));
}

TEST_F(QBMetadataLookupTest, everyFailureReachesItsDelegateMessage)
{
    // The movie reply is held back, so only the timeout can end that lookup.
    m_server.setReply(std::string("/2.0/Movie.search?title=slow&api_key=") + movieKey, { 200, "", true });
    m_server.setReply("/api/GetSeries.php?seriesname=broken", { 500, seriesReply });
    grabber<QBMovieInfoGrabber>()->lookUpForTitle("slow");
    grabber<QBTVShowInfoGrabber>()->lookUpForTitle("broken");
    // No reply is set up for show 404.
    grabber<QBTVShowEpisodesInfoGrabber>()->lookUpForShowID("404");
    ASSERT_TRUE(m_server.waitForRequests(3));
    // The series and episodes lookups fail without a clock advance, and the movie lookup fails
    // only once the timeout has elapsed.
    ASSERT_TRUE(m_recorder->waitForEvents(2));
    Clock::advance(QBMovieInfoGrabber::timeoutSeconds);
    ASSERT_TRUE(m_recorder->waitForEvents(3));
    // Sorted, because the three failures may arrive in any order.
    std::sort(m_recorder->events.begin(), m_recorder->events.end());
    EXPECT_EQ(m_recorder->events, (std::vector<std::string> { "episodes failed", "movie failed", "series failed" }));

    // A service without an address is never asked.
    UserDefaults::standardUserDefaults().removeObjectForKey(QBMetadataSettings::movieServiceAddressKey);
    // Without an address the lookup fails with no request made, so the request count stays at 3.
    grabber<QBMovieInfoGrabber>()->lookUpForTitle("anything");
    ASSERT_TRUE(m_recorder->waitForEvents(4));
    EXPECT_EQ(m_recorder->events.back(), "movie failed");
    EXPECT_EQ(m_server.requests().size(), 3u);
}

TEST_F(QBMetadataLookupTest, serviceAddressesMayBeHostsOrHttpAddresses)
{
    struct Case {
        const char* setting;
        const char* expected;
    };
    const Case cases[] = {
        { "meta.example", "http://meta.example" },
        { "https://meta.example", "https://meta.example" },
        { "http://meta.example:8080/", "http://meta.example:8080" },
        { "", nullptr },
        { "ftp://meta.example", nullptr },
        { "http://meta.example/path", nullptr },
        { "http://user@meta.example", nullptr },
        { "http://meta.example?x=1", nullptr },
    };
    for (auto& c : cases) {
        auto url = QBMetadataSettings::baseURLFromSetting(c.setting);
        EXPECT_EQ(url ? url->toString().toStdString() : std::string("none"), c.expected ? c.expected : "none") << c.setting;
    }
}

// The same stub setup, with the library allowed to start lookups on its own.
class QBMediaLibraryOnlineTest : public QBMetadataLookupTest {
protected:
    void SetUp() override
    {
        QBMetadataLookupTest::SetUp();
        library()->setAllowNetworkAccess(true);
    }
};

// Three files cover the three outcomes: a match, a reply with an empty match list, and a server
// error.
TEST_F(QBMediaLibraryOnlineTest, aMovieMatchReplacesTheTitleAndANoMatchFallsBackToAThumbnail)
{
    m_server.setReply(std::string("/2.0/Movie.search?title=Avatar&api_key=") + movieKey, { 200, movieReply });
    m_server.setReply(std::string("/2.0/Movie.search?title=Unknown&api_key=") + movieKey, { 200, "<results><moviematches/></results>" });
    m_server.setReply(std::string("/2.0/Movie.search?title=Broken&api_key=") + movieKey, { 503, "" });
    library()->addFilePaths({ documentWithSize("Avatar.avi"), documentWithSize("Unknown.avi"), documentWithSize("Broken.avi") });
    ASSERT_TRUE(m_server.waitForRequests(3));
    auto avatar = fileAt(FileSystem::join(Paths::documentsDirectory(), "Avatar.avi"));
    auto unknown = fileAt(FileSystem::join(Paths::documentsDirectory(), "Unknown.avi"));
    auto broken = fileAt(FileSystem::join(Paths::documentsDirectory(), "Broken.avi"));
    // The broken file counts as handled once it has been queued for a local thumbnail.
    ASSERT_TRUE(RunLoop::runUntil([&] {
        return avatar->boolForKey("hasFetchedInfo") && unknown->boolForKey("hasFetchedInfo")
            && QBThumbnailerQueue::sharedThumbnailerQueue().hasOperationForFile(broken);
    }));
    // The first matching record gives the title, artwork and year.
    EXPECT_EQ(avatar->title(), "Avatar");
    EXPECT_EQ(avatar->artworkURL(), "http://img.test/cover.jpg");
    EXPECT_EQ(avatar->stringForKey("releaseYear"), "2009");
    EXPECT_FALSE(QBThumbnailerQueue::sharedThumbnailerQueue().hasOperationForFile(avatar)) << "online artwork instead";
    // An empty match list is recorded as no online metadata, and the file falls back to a local
    // thumbnail.
    EXPECT_TRUE(unknown->boolForKey("noOnlineMetaData"));
    EXPECT_TRUE(QBThumbnailerQueue::sharedThumbnailerQueue().hasOperationForFile(unknown));
    EXPECT_FALSE(broken->boolForKey("hasFetchedInfo")) << "a server error is no answer";
}

TEST_F(QBMediaLibraryOnlineTest, aNewShowIsLookedUpWithItsEpisodes)
{
    m_server.setReply("/api/Updates.php?type=none", { 200, "<Items><Time>1234</Time></Items>" });
    m_server.setReply("/api/GetSeries.php?seriesname=Show%20Name", { 200, seriesReply });
    m_server.setReply(std::string("/api/") + tvKey + "/series/80348/all/en.xml", { 200, episodesReply });
    library()->addFilePaths({ documentWithSize("Show.Name.S01E02.avi") });
    auto show = QBShow::showWithName("Show Name");
    ASSERT_TRUE(show);
    ASSERT_TRUE(RunLoop::runUntil([&] { return show->lastSyncDate() != 0; }));
    // The order matters: the server time is fetched before the series search, and the episode list
    // uses the id from that search.
    EXPECT_EQ(m_server.requests(), (std::vector<std::string> { "/api/Updates.php?type=none", "/api/GetSeries.php?seriesname=Show%20Name",
                                       std::string("/api/") + tvKey + "/series/80348/all/en.xml" }));
    // The show's sync date and the stored last update time both take the fetched server time.
    EXPECT_EQ(show->lastSyncDate(), 1234);
    EXPECT_EQ(show->theTVDBID(), "80348");
    EXPECT_EQ(show->stringForKey("artworkURL"), base() + "/banners/posters/80348-1.jpg");
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(QBMediaLibrary::lastTVDBUpdateServerTimeKey), 1234);
    auto file = fileAt(FileSystem::join(Paths::documentsDirectory(), "Show.Name.S01E02.avi"));
    // The file takes the name and image of the episode record with the same season and episode
    // numbers.
    EXPECT_EQ(file->title(), "Show Name - S01E02 - Pilot");
    EXPECT_EQ(file->artworkURL(), base() + "/banners/episodes/501.jpg");
    EXPECT_EQ(show->episodes().size(), 2u) << "an entry without numbers adds no episode";
}

TEST_F(QBMediaLibraryOnlineTest, updatePassesShareOneHourlyTimer)
{
    // Both passes and the timed one ask for updates since time 0.
    const std::string target = "/api/Updates.php?type=all&time=0";
    for (int64_t time : { 5, 6 }) {
        m_server.setReply(target, { 200, "<Items><Time>" + std::to_string(time) + "</Time></Items>" });
        library()->updateDatabase();
        // Each pass is complete once the held server time equals the time in its reply.
        ASSERT_TRUE(RunLoop::runUntil([&] { return QBTVShowInfoGrabber::serverTime() == time; }));
    }
    // One interval later a single timed pass has run: 3 requests and no fourth.
    Clock::advance(QBMediaLibrary::updateIntervalSeconds);
    ASSERT_TRUE(m_server.waitForRequests(3));
    EXPECT_FALSE(m_server.waitForRequests(4, 0.3)) << "the second pass replaced the first one's timer";
    EXPECT_EQ(m_server.requests(), std::vector<std::string>(3, target));
}

}
