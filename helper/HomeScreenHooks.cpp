#include "helper/HomeScreenHooks.h"

#include "helper/HelperState.h"
#include "helper/MethodReplacement.h"
#include "helper/SharedPropertyLists.h"
#include "helper/SpringboardHelper.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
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

RuntimeValue applicationWithIdentifier(const std::string& identifier)
{
    return sendMessage(sendClassMessage(HelperState::shared().applicationControllerClass, "sharedInstance"),
        "applicationWithDisplayIdentifier:", { identifier });
}

// The vault's own icon may hide only while the user can still reach the vault by the
// application it hides behind: one the home screen knows and whose icon is not itself in the
// App Vault. A record naming an application that is gone, or one hidden too, would leave the
// vault with no icon and nothing to redirect.
bool vaultIconHidesBehindAnApplication()
{
    auto hidden = hiddenBehindIdentifier();
    return !hidden.empty() && !contains(HelperState::shared().hiddenIdentifiers, hidden) && !applicationWithIdentifier(hidden).isNil();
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
        auto vault = applicationWithIdentifier(SharedPropertyLists::quelvarinIdentifier);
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
            bool emptied = SharedPropertyLists::writeEmptyHideBehindRecord();
            auto& helper = SpringboardHelper::sharedInstance();
            helper.reloadSharedLists();
            // The application is going whatever the file says: a record that could not be
            // emptied must not keep the vault's icon hidden behind it.
            if (!emptied) {
                logLine("The hide-behind record could not be emptied; it is cleared in memory");
                HelperState::shared().hideBehindRecord = Value(Value::Dictionary {});
            }
            helper.reevaluateIconVisibility();
        }
        return previous(self, selector, arguments);
    });
    replaceMethod("SBUIController", "activateApplicationAnimated:", redirectLaunch);
    replaceMethod("SBUIController", "activateApplicationFromSwitcher:", redirectLaunch);
    replaceMethod("SBIconModel", "isIconVisible:", [](const Implementation& previous, RuntimeObject* self, const std::string& selector, const Arguments& arguments) -> RuntimeValue {
        bool visible = previous(self, selector, arguments).asBool().value_or(false);
        auto identifier = sendMessage(argumentAt(arguments, 0), "leafIdentifier").stringOrEmpty();
        auto& state = HelperState::shared();
        // The vault's own icon is never hidden by the App Vault's list: only a hide-behind
        // application that leads to it may take its place.
        if (identifier == SharedPropertyLists::quelvarinIdentifier)
            return visible && !vaultIconHidesBehindAnApplication();
        if (contains(state.hiddenIdentifiers, identifier))
            visible = false;
        return visible;
    });
}
