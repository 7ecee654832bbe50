// The main of every test binary: a Qt application on the offscreen platform (so fonts,
// images and painting work headless) and GoogleTest. As in the programs, the image decoders
// keep what they say about a picture to themselves. Players play silently: the tests need no
// sound device, and a sound output opened in the main thread loads the ALSA library, whose
// thread-local storage LeakSanitizer's exit scan cannot walk. (The settings are made here
// because the test runner's per-test environment list keeps only its first entry.) Like the
// programs, it ends every worker before the application object goes.
#include "platform/core/DecoderMessageFilter.h"
#include "platform/core/RunLoop.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    DecoderMessageFilter::install();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (qgetenv("QUELVARIN_AUDIO_OUTPUT").isEmpty())
        qputenv("QUELVARIN_AUDIO_OUTPUT", "adummy");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // As the programs end: no worker a test left busy (a thumbnail, a parse) outlives the
    // application object.
    RunLoop::endWorkers();
    return result;
}
