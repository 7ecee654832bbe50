/*
 * Supplies the helpers the other class registrations use to make instances and methods, and
 * registers the root class NSObject and NSBundle. allocInit sends alloc to the class and then init
 * to the result, so an overriding or hooked init runs. sharedInstanceOf looks up the current
 * HomeScreen when the method is called, not when it is registered. NSObject's alloc creates an
 * instance of whichever class received it, which is how every subclass here is allocated.
 */
#include "platform/core/FileSystem.h"
#include "platform/homescreen/HomeScreen.h"
#include "platform/homescreen/HomeScreenClasses.h"
#include "platform/homescreen/MessageSend.h"
#include "platform/homescreen/RuntimeObject.h"

RuntimeValue allocInit(const std::string& className)
{
    // The result is whatever init answers, so an init that returns nil or another object decides
    // the value.
    return sendMessage(sendClassMessage(className, "alloc"), "init");
}

ClassImplementation sharedInstanceOf(const std::string& className)
{
    // className is captured by value so the method outlives the argument; with no current home
    // screen the class method answers nil.
    return [className](RuntimeClass*, const std::string&, const Arguments&) -> RuntimeValue {
        auto screen = HomeScreen::current();
        return screen ? screen->sharedInstance(className) : RuntimeValue();
    };
}

Implementation ivarGetter(const std::string& ivar)
{
    // Reads the ivar on each call, so later setIvarNamed changes are seen.
    return [ivar](RuntimeObject* self, const std::string&, const Arguments&) -> RuntimeValue { return self->ivarNamed(ivar); };
}

namespace {

void registerNSObject()
{
    // Root of the hierarchy: it has no superclass, and the other classes registered here derive
    // from it.
    auto cls = RuntimeClass::define("NSObject", nullptr);
    cls->addClassMethod("alloc", [](RuntimeClass* receiver, const std::string&, const Arguments&) -> RuntimeValue {
        // receiver is the class the message went to, so sending alloc to SBIconModel makes an
        // SBIconModel although the method is defined here.
        return receiver->createInstance();
    });
    cls->addMethod("init", [](RuntimeObject* self, const std::string&, const Arguments&) -> RuntimeValue {
        return self->ref();
    }, "@@:");
    // Does nothing; classes without a dealloc of their own, such as SBDisplayStack, end up here.
    cls->addMethod("dealloc", [](RuntimeObject*, const std::string&, const Arguments&) -> RuntimeValue {
        return {};
    }, "v@:");
}

// A bundle folder with its Info.plist contents.
void registerNSBundle()
{
    auto cls = RuntimeClass::define("NSBundle", RuntimeClass::named("NSObject"),
        { { "_bundlePath", "@\"NSString\"" }, { "_infoDictionary", "@\"NSDictionary\"" } });
    cls->addMethod("initWithPath:infoDictionary:", [](RuntimeObject* self, const std::string&, const Arguments& arguments) -> RuntimeValue {
        // Both arguments are stored as given, without type checks; bundleIdentifier and
        // executablePath check the type when reading.
        self->setIvarNamed("_bundlePath", argumentAt(arguments, 0));
        self->setIvarNamed("_infoDictionary", argumentAt(arguments, 1));
        return self->ref();
    }, "@@:@@");
    cls->addMethod("bundlePath", ivarGetter("_bundlePath"), "@@:");
    cls->addMethod("infoDictionary", ivarGetter("_infoDictionary"), "@@:");
    cls->addMethod("bundleIdentifier", [](RuntimeObject* self, const std::string&, const Arguments&) -> RuntimeValue {
        auto info = self->ivarNamed("_infoDictionary").asValue();
        auto identifier = info ? info->find("CFBundleIdentifier") : nullptr;
        // A missing or non-string CFBundleIdentifier answers nil.
        return identifier && identifier->asString() ? RuntimeValue(*identifier->asString()) : RuntimeValue();
    }, "@@:");
    // nil when the bundle names no executable; the file itself need not exist.
    cls->addMethod("executablePath", [](RuntimeObject* self, const std::string&, const Arguments&) -> RuntimeValue {
        auto info = self->ivarNamed("_infoDictionary").asValue();
        auto executable = info ? info->find("CFBundleExecutable") : nullptr;
        if (!executable || !executable->asString() || executable->asString()->empty())
            return {};
        // Example: bundle path "/apps/Foo.app" and CFBundleExecutable "Foo" answer
        // FileSystem::join("/apps/Foo.app", "Foo"); a nil bundle path is joined as "".
        return FileSystem::join(self->ivarNamed("_bundlePath").stringOrEmpty(), *executable->asString());
    }, "@@:");
}

}

void registerFoundationClasses()
{
    // NSObject comes first because NSBundle's definition looks it up by name as its superclass.
    registerNSObject();
    registerNSBundle();
}
