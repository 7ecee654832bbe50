#pragma once

// Application bundles for home-screen tests: an Info.plist and icon PNGs of given pixel sizes
// in "<applications>/<folder>.app", or "<applications>/System/<folder>.app" for a system
// application.

#include <QSize>
#include <map>
#include <string>
#include <vector>

struct TestBundle {
    std::string identifier {};
    std::string displayName {};
    // The executable's name; "" leaves CFBundleExecutable out.
    std::string executable { "App" };
    bool executableExists { true };
    bool system { false };
    std::vector<std::string> tags {};
    // Icon file name ("Icon.png", "Icon@2x.png", ...) -> pixel size; each gets a solid colour.
    std::map<std::string, QSize> icons {};
    // Bundle folder name without ".app"; defaults to the identifier.
    std::string folder {};
};

// Answers the bundle's path.
std::string writeTestBundle(const std::string& applicationsFolder, const TestBundle& bundle);
