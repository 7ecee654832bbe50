#include "platform/core/DecoderMessageFilter.h"

#include <QtGlobal>

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string_view>

namespace {

// Qt's image reader and its handlers ("qt.gui.imageio", ".jpeg", ".gif", ...), the colour
// profiles pictures carry, and the format plugins outside Qt's own module.
constexpr std::array decoderCategories { std::string_view("qt.gui.imageio"), std::string_view("qt.gui.icc"),
    std::string_view("qt.imageformats") };

// Messages that Qt's readers write without a category begin with the reader's name.
constexpr std::array decoderMessageStarts { "QImageIOHandler", "QImageReader", "QBmpHandler", "QPngHandler", "libpng",
    "QPpmHandler", "QXbmHandler", "QXpmHandler", "XPM ", "QJpegHandler", "QGifHandler", "QtIcoHandler", "QTiffHandler",
    "QWebpHandler", "QWbmpHandler", "QTgaHandler", "QICNSHandler", "QMngHandler", "MNG error" };

// The TIFF plugin leaves libtiff's own handlers in place, which print to standard error.
constexpr const char* kTiffLibrary = "libtiff.so.6";

std::atomic<QtMessageHandler> g_previous { nullptr };

bool isDecoderCategory(std::string_view category)
{
    for (std::string_view decoder : decoderCategories) {
        if (category.starts_with(decoder) && (category.size() == decoder.size() || category[decoder.size()] == '.'))
            return true;
    }
    return false;
}

void filterMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A fatal message ends the program whoever says it.
    if (type != QtFatalMsg && DecoderMessageFilter::isDecoderMessage(context.category, message))
        return;
    if (const QtMessageHandler previous = g_previous.load()) {
        previous(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Loads the library the TIFF plugin will use (the same copy, by its name) and clears its
// handlers, so that libtiff keeps quiet whenever the plugin is loaded later. Without the
// plugin installed there is nothing to silence.
void silenceTiffLibrary()
{
    void* library = ::dlopen(kTiffLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return;
    using Handler = void (*)(const char* module, const char* format, va_list arguments);
    using SetHandler = Handler (*)(Handler);
    for (const char* name : { "TIFFSetWarningHandler", "TIFFSetErrorHandler" }) {
        if (auto set = reinterpret_cast<SetHandler>(::dlsym(library, name)))
            set(nullptr);
    }
    // The library stays loaded for the life of the process, with the handlers cleared.
}

}

void DecoderMessageFilter::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        silenceTiffLibrary();
        g_previous = qInstallMessageHandler(filterMessage);
    });
}

bool DecoderMessageFilter::isDecoderMessage(const char* category, const QString& message)
{
    if (category && std::strcmp(category, "default") != 0)
        return isDecoderCategory(category);
    for (const char* start : decoderMessageStarts) {
        if (message.startsWith(QLatin1String(start)))
            return true;
    }
    return false;
}
