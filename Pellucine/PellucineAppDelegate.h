#pragma once

// The movie-list application's delegate. Its main interface supplies a window, a navigation
// controller (with the movie list's own bar) whose root screen is the movie list, and the list.
//
// Launch: the media library marks the files that were in the engine's hands when the last
// run ended abnormally; the navigation controller's view goes into the window, which shows;
// a launch URL opens the video player over the list at once. Every activation scans the
// Documents folder's top level for video files into the media library and reloads the list,
// in slices between turns of the main loop.
// Termination tells the library, so no file is taken for a crasher at the next launch.

#include "platform/ui/Application.h"

#include <memory>
#include <string>
#include <vector>

class NavigationController;
class QBLibraryScan;
class PLNXMovieListViewController;
class PLNXMovieViewController;
class Window;

class PellucineAppDelegate : public ApplicationDelegate {
public:
    static std::shared_ptr<PellucineAppDelegate> createWithMainInterface();

    // The paths of the video files directly in `folder` (by name: a known video extension at
    // the end, in any letter case), in name order; nothing for a folder that cannot be read.
    static std::vector<std::string> scannedFilePaths(const std::string& folder);
    // Whether a file name has one of the video extensions the scan takes.
    static bool isScannedFileName(const std::string& name);

    std::shared_ptr<Window> window() const override { return m_window; }
    const std::shared_ptr<NavigationController>& navigationController() const { return m_navigationController; }
    const std::shared_ptr<PLNXMovieListViewController>& movieListViewController() const { return m_movieListViewController; }

    bool applicationDidFinishLaunchingWithOptions(Application& application, const LaunchOptions& options) override;
    void applicationDidBecomeActive(Application&) override { updateMediaLibrary(); }
    void applicationWillTerminate(Application&) override;

    // Catalogues the Documents folder's video files and reloads the list: the folder is listed
    // on a background thread and catalogued a slice per turn of the main loop (QBLibraryScan),
    // and the list reloads at the end. A scan still running is replaced by the new one; an
    // update pass the list runs as it loads is replaced too, and the list reloads at the end.
    void updateMediaLibrary();
    // Whether a scan, or the list's update pass, still runs.
    bool isScanning() const;

private:
    std::shared_ptr<Window> m_window;
    std::shared_ptr<NavigationController> m_navigationController;
    std::shared_ptr<PLNXMovieListViewController> m_movieListViewController;
    std::shared_ptr<QBLibraryScan> m_scan;
};
