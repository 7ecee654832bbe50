#pragma once

// Message sending through the runtime: the method is looked up in the receiver's class and
// its superclasses at the moment of the send. A message to nil answers nil, as it did in the
// original; a message nobody answers is logged and answers nil, so the home screen keeps
// running where the original would have stopped on an unrecognized selector.

#include "platform/homescreen/RuntimeClass.h"
#include "platform/homescreen/RuntimeValue.h"

#include <string>

RuntimeValue sendMessage(RuntimeObject* receiver, const std::string& selector, const Arguments& arguments = {});
RuntimeValue sendMessage(const RuntimeValue& receiver, const std::string& selector, const Arguments& arguments = {});
// A class method; nil when the class is null.
RuntimeValue sendClassMessage(RuntimeClass* receiver, const std::string& selector, const Arguments& arguments = {});
RuntimeValue sendClassMessage(const std::string& className, const std::string& selector, const Arguments& arguments = {});

bool respondsToSelector(const RuntimeObject* receiver, const std::string& selector);
