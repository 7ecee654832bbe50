#include "helper/HelperStartup.h"

#include "helper/HelperState.h"
#include "helper/HomeScreenHooks.h"
#include "helper/QuelvarinHelper.h"
#include "helper/SharedPropertyLists.h"
#include "helper/SpringboardHelper.h"
#include "platform/homescreen/RuntimeClass.h"

#include <mutex>

extern "C" {

const TweakStartupFunction tweakStartupFunctions[] = { startHelperServer, installHooks, nullptr };

void startHelperServer()
{
    static std::once_flag once;
    std::call_once(once, [] { HelperState::shared().server = std::make_unique<QuelvarinHelper>(); });
}

void installHooks()
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto& state = HelperState::shared();
        installHomeScreenHooks();
        state.iconModelClass = RuntimeClass::named("SBIconModel");
        state.applicationControllerClass = RuntimeClass::named("SBApplicationController");
        state.searchResultDeserializerClass = RuntimeClass::named("SPSearchResultDeserializer");
        SpringboardHelper::sharedInstance();
        state.excludedSystemIdentifiers = { "com.apple.DemoApp", "com.apple.fieldtest", "com.apple.springboard",
            "com.apple.AdSheet", "com.apple.iphoneos.iPodOut", "com.apple.TrustMe", "com.apple.DataActivation",
            "com.apple.WebSheet", "com.apple.AdSheetPhone", "com.apple.AdSheetPad", "com.apple.iosdiagnostics",
            "com.apple.purplebuddy" };
        LoadHiddenIconList();
        LoadHideAs();
    });
}

void LoadHiddenIconList()
{
    auto& hidden = HelperState::shared().hiddenIdentifiers;
    for (auto& identifier : SharedPropertyLists::readHiddenIdentifiers())
        hidden.push_back(identifier);
}

void LoadHideAs()
{
    HelperState::shared().hideBehindRecord = SharedPropertyLists::readHideBehindRecord();
}

}
