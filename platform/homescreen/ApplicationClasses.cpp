/*
 * Defines two runtime classes, SBApplication and SBApplicationController, whose state lives in
 * named ivars that the registered getters read back. The controller's init scans the configured
 * applications folder and its "System" subfolder for ".app" bundles. For each bundle it reads
 * Info.plist, builds an NSBundle, and sends alloc plus one of two eight-argument initializers to
 * SBApplication, chosen by the configured system's major version. Lookup compares each
 * application's displayIdentifier, and removal stores a copy of the list without the given object.
 * SBApplication is registered first because the controller's init messages it by name.
 */
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/homescreen/HomeScreen.h"
#include "platform/homescreen/HomeScreenClasses.h"
#include "platform/homescreen/MessageSend.h"
#include "platform/homescreen/RuntimeObject.h"

#include <algorithm>
#include <cctype>

namespace {

// Eight colons, matching the eight arguments that createApplication passes.
const char* const webClipInitializer = "initWithBundleIdentifier:webClip:path:bundle:infoDictionary:isSystemApplication:signerIdentity:provisioningProfileValidated:";
const char* const roleInitializer = "initWithBundleIdentifier:roleIdentifier:path:bundle:infoDictionary:isSystemApplication:signerIdentity:provisioningProfileValidated:";

// Empty when info is null, the key is missing, or its value is not a string.
std::string infoString(const Value* info, const char* key)
{
    auto member = info ? info->find(key) : nullptr;
    auto string = member ? member->asString() : nullptr;
    return string ? *string : std::string();
}

// The name under the icon: the display name, else the bundle name, else the executable.
std::string displayNameFromInfo(const Value* info, const std::string& identifier)
{
    // An empty value counts as missing: an empty display name with bundle name "Mail" gives
    // "Mail".
    for (auto key : { "CFBundleDisplayName", "CFBundleName", "CFBundleExecutable" }) {
        auto name = infoString(info, key);
        if (!name.empty())
            return name;
    }
    return identifier;
}

// Keeps only string entries; a missing or non-array SBAppTags gives an empty array.
Value tagsFromInfo(const Value* info)
{
    Value::Array tags;
    auto member = info ? info->find("SBAppTags") : nullptr;
    if (auto list = member ? member->asArray() : nullptr) {
        for (auto& tag : *list) {
            if (tag.asString())
                tags.push_back(tag);
        }
    }
    return tags;
}

// Both initializers take the same eight arguments; the second names a role instead of a web
// clip. An application without an identifier is no application.
RuntimeValue initializeApplication(RuntimeObject* self, const std::string&, const Arguments& arguments)
{
    // Arguments 1, 6 and 7 (web clip or role, signer, provisioning flag) are not stored.
    auto identifier = argumentAt(arguments, 0).asString();
    if (!identifier || identifier->empty())
        return {};
    // May be null, and then the display name falls back to the identifier.
    auto info = argumentAt(arguments, 4).asValue();
    self->setIvarNamed("_bundleIdentifier", *identifier);
    self->setIvarNamed("_path", argumentAt(arguments, 2));
    self->setIvarNamed("_bundle", argumentAt(arguments, 3));
    self->setIvarNamed("_displayName", displayNameFromInfo(info, *identifier));
    self->setIvarNamed("_isSystemApplication", argumentAt(arguments, 5).asBool().value_or(false));
    self->setIvarNamed("_tags", tagsFromInfo(info));
    // Each settings dictionary starts empty, so a setting reads false until it is set.
    for (auto settings : { "_displaySettings", "_activationSettings", "_deactivationSettings" })
        self->setIvarNamed(settings, Value(Value::Dictionary {}));
    return self->ref();
}

// setXSetting:flag: keeps the flag per setting number; xSetting: reads it back.
void addSettingMethods(RuntimeClass* cls, const std::string& kind)
{
    // Kind "display" gives ivar "_displaySettings" and the selectors "setDisplaySetting:flag:" and
    // "displaySetting:".
    auto ivar = "_" + kind + "Settings";
    cls->addMethod("set" + std::string(1, char(std::toupper(kind[0]))) + kind.substr(1) + "Setting:flag:",
        [ivar](RuntimeObject* self, const std::string&, const Arguments& arguments) -> RuntimeValue {
            // Copies the dictionary, changes it and stores it back; when the ivar holds no value
            // it starts from an empty one.
            auto settings = self->ivarNamed(ivar).asValue() ? *self->ivarNamed(ivar).asValue() : Value(Value::Dictionary {});
            // Keyed by the setting number in decimal; a missing number becomes "0" and a missing
            // flag becomes false.
            settings.set(std::to_string(argumentAt(arguments, 0).asInteger().value_or(0)), argumentAt(arguments, 1).asBool().value_or(false));
            self->setIvarNamed(ivar, std::move(settings));
            return {};
        }, "v@:IB");
    cls->addMethod(kind + "Setting:", [ivar](RuntimeObject* self, const std::string&, const Arguments& arguments) -> RuntimeValue {
        auto settings = self->ivarNamed(ivar).asValue();
        // False when the ivar holds no dictionary.
        return settings && settings->boolFor(std::to_string(argumentAt(arguments, 0).asInteger().value_or(0)));
    }, "B@:I");
}

void registerApplication()
{
    auto cls = RuntimeClass::define("SBApplication", RuntimeClass::named("NSObject"),
        { { "_bundleIdentifier", "@\"NSString\"" }, { "_path", "@\"NSString\"" }, { "_bundle", "@\"NSBundle\"" },
            { "_displayName", "@\"NSString\"" }, { "_isSystemApplication", "B" }, { "_tags", "@\"NSArray\"" },
            { "_displaySettings", "@\"NSDictionary\"" }, { "_activationSettings", "@\"NSDictionary\"" },
            { "_deactivationSettings", "@\"NSDictionary\"" }, { "_uninstalling", "B" } });
    cls->addMethod(webClipInitializer, initializeApplication, "@@:@@@@@B@B");
    cls->addMethod(roleInitializer, initializeApplication, "@@:@@@@@B@B");
    cls->addMethod("bundleIdentifier", ivarGetter("_bundleIdentifier"), "@@:");
    cls->addMethod("displayIdentifier", ivarGetter("_bundleIdentifier"), "@@:");
    cls->addMethod("path", ivarGetter("_path"), "@@:");
    cls->addMethod("bundle", ivarGetter("_bundle"), "@@:");
    cls->addMethod("displayName", ivarGetter("_displayName"), "@@:");
    cls->addMethod("tags", ivarGetter("_tags"), "@@:");
    cls->addMethod("isSystemApplication", ivarGetter("_isSystemApplication"), "B@:");
    addSettingMethods(cls, "display");
    addSettingMethods(cls, "activation");
    addSettingMethods(cls, "deactivation");
    // Only sets _uninstalling; no method here reads it back.
    cls->addMethod("prepareForUninstallation", [](RuntimeObject* self, const std::string&, const Arguments&) -> RuntimeValue {
        self->setIvarNamed("_uninstalling", true);
        return {};
    }, "v@:");
}

// Leading decimal digits only: "6.1" gives 6, "10.3" gives 10, and "" or "beta" gives 0.
int majorVersion(const std::string& version)
{
    int major = 0;
    for (char c : version) {
        if (c < '0' || c > '9')
            break;
        major = major * 10 + (c - '0');
    }
    return major;
}

// Makes the application object for one bundle folder; nil for a bundle without a readable
// Info.plist dictionary.
RuntimeValue createApplication(const std::string& bundlePath, bool isSystemApplication, const std::string& initializer)
{
    auto info = PropertyList::readFile(FileSystem::join(bundlePath, "Info.plist"));
    if (!info || !info->isDictionary()) {
        logFormat("Skipping application bundle without an Info.plist dictionary: %@", bundlePath);
        return {};
    }
    auto bundle = sendMessage(sendClassMessage("NSBundle", "alloc"), "initWithPath:infoDictionary:", { bundlePath, *info });
    // Arguments in order: identifier, nil web clip or role, path, bundle, info, system flag, nil
    // signer, and true for provisioning. A plist without CFBundleIdentifier gives an empty string,
    // so the initializer answers nil.
    return sendMessage(sendClassMessage("SBApplication", "alloc"), initializer,
        { infoString(&*info, "CFBundleIdentifier"), nullptr, bundlePath, bundle, *info, isSystemApplication, nullptr, true });
}

void addApplicationsIn(const std::string& folder, bool isSystemApplication, const std::string& initializer, ObjectList& applications)
{
    // A missing folder adds nothing.
    if (!FileSystem::isDirectory(folder))
        return;
    for (auto& name : FileSystem::listDirectory(folder)) {
        auto path = FileSystem::join(folder, name);
        // An entry needs both the ".app" suffix and to be a folder.
        if (!name.ends_with(".app") || !FileSystem::isDirectory(path))
            continue;
        // Nil results, from a bundle without a plist dictionary or identifier, are dropped.
        if (auto application = createApplication(path, isSystemApplication, initializer).objectRef())
            applications.push_back(std::move(application));
    }
}

RuntimeObject* applicationWithIdentifier(RuntimeObject* controller, const std::string& identifier)
{
    // Linear scan that answers the first match; displayIdentifier answers _bundleIdentifier.
    auto applications = controller->ivarNamed("_applications").asObjectList();
    if (!applications)
        return nullptr;
    for (auto& application : *applications) {
        if (sendMessage(application.get(), "displayIdentifier").stringOrEmpty() == identifier)
            return application.get();
    }
    return nullptr;
}

void registerApplicationController()
{
    auto cls = RuntimeClass::define("SBApplicationController", RuntimeClass::named("NSObject"), { { "_applications", "@\"NSMutableArray\"" } });
    cls->addClassMethod("sharedInstance", sharedInstanceOf("SBApplicationController"));
    // Systems from 6 on create their applications with a role instead of a web clip.
    cls->addMethod("init", [](RuntimeObject* self, const std::string&, const Arguments&) -> RuntimeValue {
        ObjectList applications;
        if (auto screen = HomeScreen::current()) {
            auto& configuration = screen->configuration();
            // "5.1" selects the web clip initializer, while "6.0" and "10.3" select the role one.
            auto initializer = majorVersion(configuration.systemVersion) >= 6 ? roleInitializer : webClipInitializer;
            addApplicationsIn(configuration.applicationsDirectory, false, initializer, applications);
            // Applications in "System" come after the user's and are flagged as system ones; this
            // order is what allApplications answers.
            addApplicationsIn(FileSystem::join(configuration.applicationsDirectory, "System"), true, initializer, applications);
        }
        // With no current home screen, the list is stored empty.
        self->setIvarNamed("_applications", std::move(applications));
        return self->ref();
    }, "@@:");
    cls->addMethod("applicationWithDisplayIdentifier:", [](RuntimeObject* self, const std::string&, const Arguments& arguments) -> RuntimeValue {
        auto application = applicationWithIdentifier(self, argumentAt(arguments, 0).stringOrEmpty());
        return application ? RuntimeValue(application->ref()) : RuntimeValue();
    }, "@@:@");
    cls->addMethod("allApplications", ivarGetter("_applications"), "@@:");
    cls->addMethod("removeApplication:", [](RuntimeObject* self, const std::string&, const Arguments& arguments) -> RuntimeValue {
        auto applications = self->ivarNamed("_applications").asObjectList();
        auto doomed = argumentAt(arguments, 0).object();
        if (applications && doomed) {
            ObjectList remaining = *applications;
            // Matches by object identity, so every entry holding that same object goes.
            std::erase_if(remaining, [doomed](const ObjectRef& application) { return application.get() == doomed; });
            self->setIvarNamed("_applications", std::move(remaining));
        }
        return {};
    }, "v@:@");
}

}

void registerApplicationClasses()
{
    // SBApplication must be defined before any controller init sends it alloc by name.
    registerApplication();
    registerApplicationController();
}
