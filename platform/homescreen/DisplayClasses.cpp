/*
 * Registers two runtime classes: SBDisplayStack, an ordered list of application objects kept in
 * its _displays ivar, and SBUIController, whose two activation selectors both forward to
 * HomeScreen::activateApplication. Every push or pop first rebuilds the list without the
 * application, so an application is in a stack at most once. The change is then reported to the
 * current home screen, which schedules the move between stacks. topApplication answers the last
 * element of the list.
 */
#include "platform/homescreen/HomeScreen.h"
#include "platform/homescreen/HomeScreenClasses.h"
#include "platform/homescreen/MessageSend.h"
#include "platform/homescreen/RuntimeObject.h"

namespace {

// Copies the stack's _displays list, or starts from an empty list when the ivar holds none, and
// drops every entry that is `application` by pointer identity. The stack is unchanged until the
// caller stores the result.
ObjectList displaysWithout(RuntimeObject* stack, const RuntimeObject* application)
{
    auto displays = stack->ivarNamed("_displays").asObjectList();
    ObjectList remaining = displays ? *displays : ObjectList();
    std::erase_if(remaining, [application](const ObjectRef& display) { return display.get() == application; });
    return remaining;
}

void notifyHomeScreen()
{
    // With no current home screen nothing is scheduled, and the change stays only in the ivar.
    if (auto screen = HomeScreen::current())
        screen->displayStacksChanged();
}

// A display stack holds applications; the last one pushed is on top. It defines no dealloc
// of its own: it inherits NSObject's.
void registerDisplayStack()
{
    auto cls = RuntimeClass::define("SBDisplayStack", RuntimeClass::named("NSObject"), { { "_displays", "@\"NSMutableArray\"" } });
    cls->addMethod("init", [](RuntimeObject* self, const std::string&, const Arguments&) -> RuntimeValue {
        // Starting with an empty list means topApplication and displays answer an empty list
        // before the first push.
        self->setIvarNamed("_displays", ObjectList());
        return self->ref();
    }, "@@:");
    cls->addMethod("pushDisplay:", [](RuntimeObject* self, const std::string&, const Arguments& arguments) -> RuntimeValue {
        auto application = argumentAt(arguments, 0).objectRef();
        if (!application)
            return {};
        // Removing first turns a push into a move to the top: pushing A onto [A, B] gives [B, A],
        // not [A, B, A].
        auto displays = displaysWithout(self, application.get());
        displays.push_back(std::move(application));
        self->setIvarNamed("_displays", std::move(displays));
        notifyHomeScreen();
        return {};
    }, "v@:@");
    cls->addMethod("popDisplay:", [](RuntimeObject* self, const std::string&, const Arguments& arguments) -> RuntimeValue {
        auto application = argumentAt(arguments, 0).object();
        // A nil argument changes nothing and sends no notification.
        if (!application)
            return {};
        self->setIvarNamed("_displays", displaysWithout(self, application));
        notifyHomeScreen();
        return {};
    }, "v@:@");
    cls->addMethod("topApplication", [](RuntimeObject* self, const std::string&, const Arguments&) -> RuntimeValue {
        auto displays = self->ivarNamed("_displays").asObjectList();
        // An empty or missing list answers nil, which frontApplicationIdentifier turns into "".
        return displays && !displays->empty() ? RuntimeValue(displays->back()) : RuntimeValue();
    }, "@@:");
    cls->addMethod("displays", ivarGetter("_displays"), "@@:");
}

void registerUIController()
{
    auto cls = RuntimeClass::define("SBUIController", RuntimeClass::named("NSObject"));
    cls->addClassMethod("sharedInstance", sharedInstanceOf("SBUIController"));
    // The receiver is ignored, and the same implementation serves both selectors, so animated and
    // switcher activation behave alike here.
    Implementation activate = [](RuntimeObject*, const std::string&, const Arguments& arguments) -> RuntimeValue {
        if (auto screen = HomeScreen::current())
            screen->activateApplication(argumentAt(arguments, 0).object());
        return {};
    };
    cls->addMethod("activateApplicationAnimated:", activate, "v@:@");
    cls->addMethod("activateApplicationFromSwitcher:", activate, "v@:@");
}

}

void registerDisplayClasses()
{
    registerDisplayStack();
    registerUIController();
}
