/*
 * Sets up and drives the movie-list application around the shared media library.
 * createWithMainInterface builds the window, the movie list and a navigation controller rooted at
 * that list; launch then tells the library first, shows the window and may present the player over
 * the list. Each scan lists the Documents folder's top level through a case-insensitive extension
 * pattern compiled once and hands the paths to QBLibraryScan, whose completion reloads the list.
 * Termination cancels any running scan before the library is told the run ends.
 */
#include "Pellucine/PellucineAppDelegate.h"

#include "Classes/PLNXMovieViewController.h"
#include "MediaLibrary/QBLibraryScan.h"
#include "MediaLibrary/QBMediaLibrary.h"
#include "Pellucine/PLNXMovieListViewController.h"
#include "Pellucine/PLNXNavigationBar.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace {

// The names the scan takes: a video container's extension at the very end of the name.
constexpr const char* kScannedFileExpression
    = "\\.(3gp|asf|avi|divx|dv|flv|gxf|m2p|m2ts|m2v|m4v|mkv|moov|mov|mp4|mpeg|mpeg1|mpeg2|mpeg4|mpg|mpv|mt2s|mts|mxf|ogm|ogv|"
      "ps|qt|rm|rmvb|ts|vob|webm|wm|wmv)$";

const icu::RegexPattern* scannedFilePattern()
{
    // Compiled on the first call only; a failed compile leaves null for the whole run, and then
    // isScannedFileName rejects every name.
    static const icu::RegexPattern* pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError {};
        auto* compiled = icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(kScannedFileExpression), UREGEX_CASE_INSENSITIVE,
            parseError, status);
        return U_SUCCESS(status) ? compiled : nullptr;
    }();
    return pattern;
}

}

std::shared_ptr<PellucineAppDelegate> PellucineAppDelegate::createWithMainInterface()
{
    auto delegate = std::make_shared<PellucineAppDelegate>();
    delegate->m_window = std::make_shared<Window>();
    delegate->m_window->setBackgroundColor(Qt::black);
    delegate->m_movieListViewController = std::make_shared<PLNXMovieListViewController>();
    delegate->m_navigationController
        = std::make_shared<NavigationController>(delegate->m_movieListViewController, std::make_shared<PLNXNavigationBar>());
    return delegate;
}

bool PellucineAppDelegate::isScannedFileName(const std::string& name)
{
    const icu::RegexPattern* pattern = scannedFilePattern();
    if (!pattern)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    // The pattern ends in `$`, so find() only matches at the name's end: "Trip.MKV" is taken,
    // "trip.mkv.part" is not.
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    // Both statuses are checked, so a matcher that could not be made or a failed search counts as
    // no match.
    return U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status);
}

std::vector<std::string> PellucineAppDelegate::scannedFilePaths(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const auto& name : FileSystem::listDirectory(folder)) {
        if (!isScannedFileName(name))
            continue;
        const std::string path = FileSystem::join(folder, name);
        // A folder named like a video is no video for the engine.
        if (FileSystem::isDirectory(path))
            continue;
        paths.push_back(path);
    }
    return paths;
}

bool PellucineAppDelegate::applicationDidFinishLaunchingWithOptions(Application&, const LaunchOptions& options)
{
    // Runs before any view shows, so the library is ready before the list first reads it.
    QBMediaLibrary::sharedMediaLibrary()->applicationWillStart();
    if (m_window) {
        if (m_navigationController)
            m_window->addSubview(m_navigationController->view());
        m_window->makeKeyAndVisible();
    }
    if (!options.url.empty() && m_navigationController) {
        // The player goes in front of everything; an empty-library screen returns after it.
        if (m_movieListViewController)
            m_movieListViewController->dismissNoMediaViewController();
        auto player = std::make_shared<PLNXMovieViewController>();
        player->setUrl(options.url);
        // Presented over the navigation controller's root, so closing the player returns to the
        // list.
        m_navigationController->presentModalViewController(player, true);
    }
    return true;
}

void PellucineAppDelegate::applicationWillTerminate(Application&)
{
    // A scan (or the list's update pass) stops between two slices: what it added is saved, the
    // rest waits for the next start.
    if (auto running = QBLibraryScan::running())
        running->cancel();
    QBMediaLibrary::sharedMediaLibrary()->applicationWillExit();
}

void PellucineAppDelegate::updateMediaLibrary()
{
    const std::string documents = Paths::documentsDirectory();
    logFormat("Scanning %@", documents);
    // Only one scan is kept; starting a new one first cancels the previous one.
    if (m_scan)
        m_scan->cancel();
    // Held weakly, so a pending scan never keeps the list alive; if the list is gone, the end of
    // the scan reloads nothing.
    std::weak_ptr<PLNXMovieListViewController> list = m_movieListViewController;
    // The listing lambda captures only the folder string and uses static helpers, so it touches no
    // delegate state.
    m_scan = QBLibraryScan::start([documents] { return scannedFilePaths(documents); },
        [list] {
            if (auto alive = list.lock())
                alive->showUpdatedMedia();
        });
}

// Asks QBLibraryScan rather than m_scan, so a scan started elsewhere also counts.
bool PellucineAppDelegate::isScanning() const { return QBLibraryScan::running() != nullptr; }
