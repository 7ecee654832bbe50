#include "helper/HomeScreenHooks.h"

#include "helper/HelperState.h"
#include "helper/MethodReplacement.h"
#include "helper/SharedPropertyLists.h"
#include "helper/SpringboardHelper.h"
#include "platform/core/FileSystem.h"
#include "platform/homescreen/MessageSend.h"
#include "platform/homescreen/RuntimeObject.h"

#include <algorithm>

namespace {

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::string hiddenBehindIdentifier()
{
    return SharedPropertyLists::hiddenBehindIdentifier(HelperState::shared().hideBehindRecord);
}

// Both application initializers: keep every identifier the home screen creates, except system
// applications that are excluded or have no executable.
RuntimeValue gatherIdentifier(const Implementation& previous, RuntimeObject* self, const std::string& selector, const Arguments& arguments)
{
    auto application = previous(self, selector, arguments);
    if (application.isNil())
        return application;
    auto& state = HelperState::shared();
    auto identifier = sendMessage(application, "displayIdentifier").stringOrEmpty();
    bool isSystemApplication = argumentAt(arguments, 5).asBool().value_or(false);
    if (isSystemApplication) {
        if (contains(state.excludedSystemIdentifiers, identifier))
            return application;
        auto executable = sendMessage(argumentAt(arguments, 3), "executablePath");
        if (!executable.asString() || !FileSystem::exists(*executable.asString()))
            return application;
    }
    if (!identifier.empty() && !contains(state.installedAppIdentifiers, identifier))
        state.installedAppIdentifiers.push_back(identifier);
    return application;
}

// Launching the hide-behind application opens the vault instead; the resend passes through
// here again and goes on, since the vault is never the hide-behind application.
RuntimeValue redirectLaunch(const Implementation& previous, RuntimeObject* self, const std::string& selector, const Arguments& arguments)
{
    auto hidden = hiddenBehindIdentifier();
    auto identifier = sendMessage(argumentAt(arguments, 0), "bundleIdentifier").stringOrEmpty();
    if (!hidden.empty() && identifier == hidden) {
        auto vault = sendMessage(sendClassMessage(HelperState::shared().applicationControllerClass, "sharedInstance"),
            "applicationWithDisplayIdentifier:", { SharedPropertyLists::quelvarinIdentifier });
        if (!vault.isNil())
            return sendMessage(self, selector, { vault });
    }
    return previous(self, selector, arguments);
}

void replaceApplicationInitializers()
{
    replaceMethod("SBApplication", "initWithBundleIdentifier:webClip:path:bundle:infoDictionary:isSystemApplication:signerIdentity:provisioningProfileValidated:", gatherIdentifier);
    replaceMethod("SBApplication", "initWithBundleIdentifier:roleIdentifier:path:bundle:infoDictionary:isSystemApplication:signerIdentity:provisioningProfileValidated:", gatherIdentifier);
}

}

void installHomeScreenHooks()
{
    replaceMethod("SBDisplayStack", "init", [](const Implementation& previous, RuntimeObject* self, const std::string& selector, const Arguments& arguments) {
        auto stack = previous(self, selector, arguments);
        if (auto object = stack.object())
            HelperState::shared().displayStacks.push_back(object);
        return stack;
    });
    replaceMethod("SBDisplayStack", "dealloc", [](const Implementation& previous, RuntimeObject* self, const std::string& selector, const Arguments& arguments) {
        std::erase(HelperState::shared().displayStacks, self);
        return previous(self, selector, arguments);
    });
    // The application objects are made inside the controller's init, so their initializers are
    // replaced just before.
    replaceMethod("SBApplicationController", "init", [](const Implementation& previous, RuntimeObject* self, const std::string& selector, const Arguments& arguments) {
        auto& state = HelperState::shared();
        if (!state.applicationInitializersReplaced) {
            state.applicationInitializersReplaced = true;
            replaceApplicationInitializers();
        }
        return previous(self, selector, arguments);
    });
    replaceMethod("SBApplication", "prepareForUninstallation", [](const Implementation& previous, RuntimeObject* self, const std::string& selector, const Arguments& arguments) {
        auto hidden = hiddenBehindIdentifier();
        if (!hidden.empty() && sendMessage(self, "bundleIdentifier").stringOrEmpty() == hidden) {
            SharedPropertyLists::writeEmptyHideBehindRecord();
            SpringboardHelper::sharedInstance().refreshIconModel();
        }
        return previous(self, selector, arguments);
    });
    replaceMethod("SBUIController", "activateApplicationAnimated:", redirectLaunch);
    replaceMethod("SBUIController", "activateApplicationFromSwitcher:", redirectLaunch);
    replaceMethod("SBIconModel", "isIconVisible:", [](const Implementation& previous, RuntimeObject* self, const std::string& selector, const Arguments& arguments) -> RuntimeValue {
        bool visible = previous(self, selector, arguments).asBool().value_or(false);
        auto identifier = sendMessage(argumentAt(arguments, 0), "leafIdentifier").stringOrEmpty();
        auto& state = HelperState::shared();
        if (contains(state.hiddenIdentifiers, identifier))
            visible = false;
        if (identifier == SharedPropertyLists::quelvarinIdentifier && !hiddenBehindIdentifier().empty())
            visible = false;
        return visible;
    });
}
