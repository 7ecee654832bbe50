// Plays a video file through the media player into a view the way the player screen does,
// drawing the view each time a new picture reaches it, and reports what was decoded, shown
// and drawn and the CPU time the process used. bench/video-playback-bench makes the clip and
// runs this beside the engine's own command-line player; see there.
//
//   VideoPlaybackBench CLIP
// prints one line: "decoded=N shown=N drawn=N cpu=SECONDS wall=SECONDS state=S"

#include "platform/media/MediaPlayer.h"
#include "platform/media/VideoOutputView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace {

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CLIP\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    // The player screen's picture area on the phone-sized screen, drawn at twice its points.
    auto view = std::make_shared<View>(QRectF(0, 0, 320, 480));
    auto player = MediaPlayer::create();
    player->setDrawable(view);
    auto output = player->videoOutputView();
    QImage canvas(640, 960, QImage::Format_RGB32);

    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    player->setMedia(argv[1]);
    player->play();
    uint64_t drawn = 0;
    uint64_t lastShown = 0;
    bool started = false;
    auto finished = [&] {
        if (output->picturesShown() != lastShown) {
            lastShown = output->picturesShown();
            QPainter painter(&canvas);
            painter.scale(2, 2);
            Renderer::renderView(painter, *view);
            ++drawn;
        }
        const MediaPlayerState state = player->state();
        started = started || state == MediaPlayerState::Playing;
        // "--play-and-pause" holds the last picture at the end.
        return state == MediaPlayerState::Error || (started && (state == MediaPlayerState::Paused || state == MediaPlayerState::Stopped));
    };
    // Pictures and states reach the main thread as posted events, so the loop sleeps until one
    // comes, as the application's own loop does; a slow timer only bounds a wait that nothing
    // would end.
    QTimer guard;
    guard.start(1000);
    while (!finished() && wall.elapsed() < 600'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const double cpu = cpuSeconds() - cpuBefore;
    std::printf("decoded=%llu shown=%llu drawn=%llu cpu=%.2f wall=%.2f state=%d\n",
        static_cast<unsigned long long>(player->picturesDecoded()), static_cast<unsigned long long>(output->picturesShown()),
        static_cast<unsigned long long>(drawn), cpu, double(wall.elapsed()) / 1000.0, int(player->state()));
    player.reset();
    return 0;
}
