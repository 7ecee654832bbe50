#pragma once

// Registration of the home screen's runtime classes, grouped by the framework each stood in
// on the phone. HomeScreen::registerClasses() runs them once, superclasses first.

#include "platform/homescreen/RuntimeClass.h"
#include "platform/homescreen/RuntimeValue.h"

#include <string>

// NSObject (init, dealloc, alloc) and NSBundle.
void registerFoundationClasses();
// UIImage, UIApplication and SpringBoard, UIDevice, UIAlertView.
void registerUIKitClasses();
// SBApplication and SBApplicationController.
void registerApplicationClasses();
// SBIcon, SBLeafIcon, SBApplicationIcon and SBIconModel.
void registerIconClasses();
// SBDisplayStack and SBUIController.
void registerDisplayClasses();
// SPSearchResultDeserializer, a class with instance variables and nothing else.
void registerSearchClasses();

// A new instance of `className` sent "init"; nil when the class is unknown.
RuntimeValue allocInit(const std::string& className);
// A class method answering the current home screen's shared instance of `className`.
ClassImplementation sharedInstanceOf(const std::string& className);
// A method answering the receiver's instance variable `ivar`.
Implementation ivarGetter(const std::string& ivar);
