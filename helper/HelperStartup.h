#pragma once

// The helper library's entry points. The home screen's tweak loader runs the start-up
// functions in `tweakStartupFunctions` order on its main thread: first the message-centre
// server, then the method replacements with the helper's state.

#include "platform/homescreen/TweakLoader.h"

extern "C" {
void startHelperServer();
void installHooks();
// Add the hidden-vault list's identifiers to the hidden ones (the list is not emptied first).
void LoadHiddenIconList();
// Replace the in-memory hide-behind record with the file's.
void LoadHideAs();

extern const TweakStartupFunction tweakStartupFunctions[];
}
