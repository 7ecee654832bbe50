#pragma once

// Keeps what the image decoders say about a picture off the terminal and out of the log.
//
// Qt's image reader, its format plugins and the libraries under them (libjpeg, libpng, libtiff,
// ...) complain about the pictures they read: a photo cut short, a header over the allocation
// bound, an odd colour profile. Those pictures are the vault's, read when the vault opens and
// its thumbnails are made, so any such line, on any thread, would tell a right code from a wrong
// one. What they say is dropped in every program of ours; every other Qt message still reaches
// the handler that was there before (the terminal, or the journal of a desktop session).
//
// Traps: libtiff writes its warnings and errors itself, straight to standard error, so it is
// silenced through its own handlers rather than Qt's; and Qt's plugins name no category for a
// few of their messages, which are then known by the reader that says them.

#include <QString>

class DecoderMessageFilter {
public:
    // Installs the filter once per process; later calls do nothing. Runs before or after the
    // application object is made, before any thread reads a picture.
    static void install();

    // Whether a Qt message with this category (nullptr when it has none) and text is a
    // decoder's.
    static bool isDecoderMessage(const char* category, const QString& message);
};
