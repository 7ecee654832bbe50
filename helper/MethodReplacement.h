#pragma once

// Replacing a method of one of the home screen's classes, keeping the implementation it
// replaces so the replacement can call on to it.
//
// - A class that defines the method itself: its implementation is swapped for the
//   replacement, and "previous" is the implementation it had.
// - A class that only inherits the method: the replacement is added to the class as its own
//   method, and "previous" calls the superclass's implementation as it is at the moment of
//   each call, so the inherited behaviour still runs (and a later change to the superclass is
//   seen).
// - A class or method that does not exist: nothing is replaced.

#include "platform/homescreen/RuntimeClass.h"

#include <functional>
#include <string>

using Replacement = std::function<RuntimeValue(const Implementation& previous, RuntimeObject* self,
    const std::string& selector, const Arguments& arguments)>;

// Answers whether the replacement was installed.
bool replaceMethod(const std::string& className, const std::string& selector, Replacement replacement);
