/*
 * Registers the icon hierarchy SBIcon, SBLeafIcon, SBApplicationIcon and the shared SBIconModel.
 * An application icon takes its leaf identifier from its application's displayIdentifier and finds
 * its images in the application's folder. During init the model builds one icon per distinct
 * identifier, then evaluates visibility. Each evaluation sends isIconVisible: for every icon and
 * caches the visible identifiers in _visibleIdentifiers, which visibleIconIdentifiers answers. A
 * tag change re-evaluates at once, except under a "5." system version, where only relayout
 * re-evaluates.
 */
#include "platform/core/FileSystem.h"
#include "platform/homescreen/HomeScreen.h"
#include "platform/homescreen/HomeScreenClasses.h"
#include "platform/homescreen/MessageSend.h"
#include "platform/homescreen/RuntimeObject.h"

#include <algorithm>

namespace {

// The image kinds getIconImage: knows: 0 the small icon (settings and search), 1 the
// home-screen icon, 2 the high-resolution home-screen icon. The first file found wins; the
// small icon falls back to the home-screen icon, as the phone scaled that down.
const std::vector<std::vector<const char*>> iconFilesByKind {
    { "Icon-Small@2x.png", "Icon-Small.png", "Icon.png", "Icon@2x.png" },
    { "Icon.png", "Icon@2x.png" },
    { "Icon@2x.png" },
};

void registerIcons()
{
    auto icon = RuntimeClass::define("SBIcon", RuntimeClass::named("NSObject"));
    // The base methods answer nil; subclasses replace them.
    icon->addMethod("leafIdentifier", [](RuntimeObject*, const std::string&, const Arguments&) -> RuntimeValue { return {}; }, "@@:");
    icon->addMethod("getIconImage:", [](RuntimeObject*, const std::string&, const Arguments&) -> RuntimeValue { return {}; }, "@@:i");

    // SBLeafIcon inherits SBIcon's getIconImage:, which answers nil.
    auto leaf = RuntimeClass::define("SBLeafIcon", icon, { { "_leafIdentifier", "@\"NSString\"" } });
    leaf->addMethod("leafIdentifier", ivarGetter("_leafIdentifier"), "@@:");

    auto applicationIcon = RuntimeClass::define("SBApplicationIcon", leaf, { { "_application", "@\"SBApplication\"" } });
    applicationIcon->addMethod("initWithApplication:", [](RuntimeObject* self, const std::string&, const Arguments& arguments) -> RuntimeValue {
        self->setIvarNamed("_application", argumentAt(arguments, 0));
        // The identifier is copied once here; a later change to the application's
        // displayIdentifier is not followed.
        self->setIvarNamed("_leafIdentifier", sendMessage(argumentAt(arguments, 0), "displayIdentifier"));
        return self->ref();
    }, "@@:@");
    applicationIcon->addMethod("application", ivarGetter("_application"), "@@:");
    applicationIcon->addMethod("getIconImage:", [](RuntimeObject* self, const std::string&, const Arguments& arguments) -> RuntimeValue {
        // A missing or non-integer argument becomes -1 and answers nil, as does any kind outside 0
        // to 2.
        auto kind = argumentAt(arguments, 0).asInteger().value_or(-1);
        if (kind < 0 || kind >= int64_t(iconFilesByKind.size()))
            return {};
        auto folder = sendMessage(self->ivarNamed("_application"), "path").stringOrEmpty();
        for (auto file : iconFilesByKind[size_t(kind)]) {
            auto path = FileSystem::join(folder, file);
            if (FileSystem::exists(path))
                return sendClassMessage("UIImage", "imageWithContentsOfFile:", { path });
        }
        return {};
    }, "@@:i");
}

bool containsString(const RuntimeValue& list, const std::string& string)
{
    // True only for an array holding a string equal to `string`; a non-array or non-string entries
    // count as no match.
    auto values = list.asValue() ? list.asValue()->asArray() : nullptr;
    return values && std::any_of(values->begin(), values->end(), [&](const Value& v) { return v.asString() && *v.asString() == string; });
}

// Asks isIconVisible: of every icon through a real send, so a replaced method is asked too,
// and keeps the answer until the next evaluation.
void evaluateVisibility(RuntimeObject* model)
{
    Value::Array visible;
    // Icons are asked in _leafIcons order, so the cached identifiers keep that order; an icon
    // without a leaf identifier records "".
    if (auto icons = model->ivarNamed("_leafIcons").asObjectList()) {
        for (auto& icon : *icons) {
            // A nil or non-boolean answer counts as hidden.
            if (sendMessage(model, "isIconVisible:", { icon }).asBool().value_or(false))
                visible.push_back(sendMessage(icon.get(), "leafIdentifier").stringOrEmpty());
        }
    }
    model->setIvarNamed("_visibleIdentifiers", Value(std::move(visible)));
}

bool usesRelayoutForVisibility()
{
    auto screen = HomeScreen::current();
    // Any version starting with "5.", such as the default "5.1", defers to relayout; "6.0" or an
    // empty version re-evaluate at once.
    return screen && screen->configuration().systemVersion.starts_with("5.");
}

void registerIconModel()
{
    auto cls = RuntimeClass::define("SBIconModel", RuntimeClass::named("NSObject"),
        { { "_visibleIconTags", "@\"NSSet\"" }, { "_hiddenIconTags", "@\"NSSet\"" }, { "_leafIcons", "@\"NSMutableArray\"" },
            { "_visibleIdentifiers", "@\"NSArray\"" } });
    cls->addClassMethod("sharedInstance", sharedInstanceOf("SBIconModel"));
    // One icon per identifier, in the application controller's order.
    cls->addMethod("init", [](RuntimeObject* self, const std::string&, const Arguments&) -> RuntimeValue {
        ObjectList icons;
        // Asking for the shared controller here creates it if it does not exist yet.
        auto applications = sendMessage(sendClassMessage("SBApplicationController", "sharedInstance"), "allApplications");
        if (auto list = applications.asObjectList()) {
            std::vector<std::string> seen;
            for (auto& application : *list) {
                auto identifier = sendMessage(application.get(), "displayIdentifier").stringOrEmpty();
                // A later application with an identifier already seen gets no icon; the first in
                // controller order keeps it.
                if (std::find(seen.begin(), seen.end(), identifier) != seen.end())
                    continue;
                seen.push_back(identifier);
                if (auto icon = sendMessage(sendClassMessage("SBApplicationIcon", "alloc"), "initWithApplication:", { application }).objectRef())
                    icons.push_back(std::move(icon));
            }
        }
        self->setIvarNamed("_leafIcons", std::move(icons));
        // Both tag sets start as one-element arrays, so an application tagged "hidden" starts
        // hidden.
        self->setIvarNamed("_visibleIconTags", Value(Value::Array { "visible" }));
        self->setIvarNamed("_hiddenIconTags", Value(Value::Array { "hidden" }));
        // Visibility is evaluated before init returns, so visibleIconIdentifiers has an answer
        // right after start.
        evaluateVisibility(self);
        return self->ref();
    }, "@@:");
    cls->addMethod("leafIconForIdentifier:", [](RuntimeObject* self, const std::string&, const Arguments& arguments) -> RuntimeValue {
        auto identifier = argumentAt(arguments, 0).stringOrEmpty();
        if (auto icons = self->ivarNamed("_leafIcons").asObjectList()) {
            for (auto& icon : *icons) {
                if (sendMessage(icon.get(), "leafIdentifier").stringOrEmpty() == identifier)
                    return icon;
            }
        }
        return {};
    }, "@@:@");
    // The home screen's own rule: an application carrying a hidden tag is not shown.
    cls->addMethod("isIconVisible:", [](RuntimeObject* self, const std::string&, const Arguments& arguments) -> RuntimeValue {
        // Goes icon, then application, then tags; an application with no tags array is visible.
        auto tags = sendMessage(sendMessage(argumentAt(arguments, 0), "application"), "tags");
        auto list = tags.asValue() ? tags.asValue()->asArray() : nullptr;
        if (!list)
            return true;
        // Example: tags ["hidden", "visible"] with hidden tags ["hidden"] answer NO; the visible
        // tags play no part in this rule.
        return std::none_of(list->begin(), list->end(), [&](const Value& tag) {
            return tag.asString() && containsString(self->ivarNamed("_hiddenIconTags"), *tag.asString());
        });
    }, "B@:@");
    // System 5 shows a new visibility only at the next relayout; the others at once.
    cls->addMethod("setVisibilityOfIconsWithVisibleTags:hiddenTags:", [](RuntimeObject* self, const std::string&, const Arguments& arguments) -> RuntimeValue {
        self->setIvarNamed("_visibleIconTags", argumentAt(arguments, 0));
        // Stored as given; a nil hidden-tag argument makes containsString false, so every icon
        // shows at the next evaluation.
        self->setIvarNamed("_hiddenIconTags", argumentAt(arguments, 1));
        if (!usesRelayoutForVisibility())
            evaluateVisibility(self);
        return {};
    }, "v@:@@");
    cls->addMethod("relayout", [](RuntimeObject* self, const std::string&, const Arguments&) -> RuntimeValue {
        // Re-evaluates on every relayout, whatever the version, and counts it for the "relayouts"
        // command.
        evaluateVisibility(self);
        if (auto screen = HomeScreen::current())
            screen->noteRelayout();
        return {};
    }, "v@:");
    cls->addMethod("removeIconForIdentifier:", [](RuntimeObject* self, const std::string&, const Arguments& arguments) -> RuntimeValue {
        auto identifier = argumentAt(arguments, 0).stringOrEmpty();
        if (auto icons = self->ivarNamed("_leafIcons").asObjectList()) {
            // Edits a copy and stores it back; every icon whose leaf identifier matches is
            // dropped.
            ObjectList remaining = *icons;
            std::erase_if(remaining, [&](const ObjectRef& icon) { return sendMessage(icon.get(), "leafIdentifier").stringOrEmpty() == identifier; });
            self->setIvarNamed("_leafIcons", std::move(remaining));
        }
        Value::Array visible;
        // Removes the identifier from the cached visible list directly, without a new evaluation,
        // so the other icons keep the visibility last evaluated, under system 5 as well.
        if (auto shown = self->ivarNamed("_visibleIdentifiers").asValue(); shown && shown->asArray()) {
            for (auto& entry : *shown->asArray()) {
                if (!(entry.asString() && *entry.asString() == identifier))
                    visible.push_back(entry);
            }
        }
        self->setIvarNamed("_visibleIdentifiers", Value(std::move(visible)));
        return {};
    }, "v@:@");
    cls->addMethod("visibleIconIdentifiers", ivarGetter("_visibleIdentifiers"), "@@:");
}

}

void registerIconClasses()
{
    registerIcons();
    registerIconModel();
}
