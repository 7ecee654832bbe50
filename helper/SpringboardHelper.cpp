/*
 * Answers each helper request by sending messages to the home screen's shared objects, found
 * through the class handles in HelperState. The application controller maps identifiers to
 * applications, and the icon model gives icon images. The display stacks held by HelperState are
 * pushed and popped to switch applications. refreshIconModel rebuilds the hidden lists before
 * asking the icon model to re-run visibility, so the answers it gathers reflect the new lists.
 */
#include "helper/SpringboardHelper.h"

#include "helper/HelperStartup.h"
#include "helper/HelperState.h"
#include "platform/core/StringFormat.h"
#include "platform/homescreen/MessageSend.h"
#include "platform/homescreen/RuntimeObject.h"
#include "platform/homescreen/UIImageFunctions.h"

#include <QCollator>
#include <algorithm>

namespace {

RuntimeValue applicationController()
{
    return sendClassMessage(HelperState::shared().applicationControllerClass, "sharedInstance");
}

RuntimeValue iconModel()
{
    return sendClassMessage(HelperState::shared().iconModelClass, "sharedInstance");
}

RuntimeValue applicationWithIdentifier(const std::string& identifier)
{
    return sendMessage(applicationController(), "applicationWithDisplayIdentifier:", { identifier });
}

RuntimeValue iconImage(const std::string& identifier, int kind)
{
    // A missing icon leaves the image nil, because messages to nil do nothing, so callers test for
    // nil rather than for an error.
    auto icon = sendMessage(iconModel(), "leafIconForIdentifier:", { identifier });
    return sendMessage(icon, "getIconImage:", { kind });
}

}

SpringboardHelper& SpringboardHelper::sharedInstance()
{
    // The instance is allocated once and never deleted, so the reference stays valid for the life
    // of the process.
    static auto* helper = new SpringboardHelper;
    return *helper;
}

Value::Array SpringboardHelper::appList()
{
    Value::Array entries;
    for (auto& identifier : HelperState::shared().installedAppIdentifiers) {
        auto application = applicationWithIdentifier(identifier);
        // Identifiers gathered at start whose application has since gone are skipped, so an
        // uninstalled application drops out of the list.
        if (application.isNil())
            continue;
        Value entry(Value::Dictionary {});
        entry.set("AppId", identifier);
        entry.set("AppPath", sendMessage(application, "path").stringOrEmpty());
        entry.set("AppDisplayName", sendMessage(application, "displayName").stringOrEmpty());
        entries.push_back(std::move(entry));
    }
    // stable_sort keeps entries with equal names in gathering order. For example, "mail" and
    // "Mail" compare equal when case is ignored, so they keep their original order.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(), [&collator](const Value& a, const Value& b) {
        return collator.compare(QString::fromStdString(a.stringFor("AppDisplayName")), QString::fromStdString(b.stringFor("AppDisplayName"))) < 0;
    });
    return entries;
}

std::optional<std::string> SpringboardHelper::displayNameForAppId(const std::string& identifier)
{
    auto name = sendMessage(applicationWithIdentifier(identifier), "displayName");
    if (!name.asString())
        return std::nullopt;
    return *name.asString();
}

std::optional<Value::Data> SpringboardHelper::iconForAppId(const std::string& identifier)
{
    // Tries the large image first and the normal one only when that is nil. If both are nil, nil
    // reaches UIImagePNGRepresentation as it is.
    auto image = iconImage(identifier, 2);
    if (image.isNil())
        image = iconImage(identifier, 1);
    return UIImagePNGRepresentation(image);
}

std::optional<Value::Data> SpringboardHelper::smallIconForAppId(const std::string& identifier)
{
    auto image = iconImage(identifier, 0);
    auto size = sendMessage(image, "size").asSize();
    // A nil image has no size, so an unknown identifier gives nullopt instead of being scaled.
    if (!size)
        return std::nullopt;
    if (size->width <= smallIconSide && size->height <= smallIconSide)
        return UIImagePNGRepresentation(image);
    // Scales the longer side down to 29 points. For example, a 58 by 40 image gets proportion 0.5
    // and becomes 29 by 20.
    auto proportion = smallIconSide / std::max(size->width, size->height);
    return UIImagePNGRepresentation(sendMessage(image, "_imageScaledToProportion:interpolationQuality:", { proportion, 0 }));
}

RuntimeValue SpringboardHelper::topApplication()
{
    auto application = sendClassMessage("UIApplication", "sharedApplication");
    // The selector is checked first because it may be absent; without it, the front application is
    // the top of display stack 1.
    if (respondsToSelector(application.object(), "_accessibilityFrontMostApplication"))
        return sendMessage(application, "_accessibilityFrontMostApplication");
    return sendMessage(HelperState::shared().displayStack(1), "topApplication");
}

void SpringboardHelper::openApp(const std::string& identifier)
{
    auto application = applicationWithIdentifier(identifier);
    if (application.isNil())
        return;
    auto& state = HelperState::shared();
    // Read before the new application is pushed, so it names the application that was in front,
    // not the one being opened.
    auto top = topApplication();
    sendMessage(application, "setDisplaySetting:flag:", { 4, true });
    sendMessage(application, "setActivationSetting:flag:", { 0x40, true });
    sendMessage(application, "setActivationSetting:flag:", { 0x20000, true });
    sendMessage(state.displayStack(0), "pushDisplay:", { application });
    // Messages to nil do nothing: with no application in front the last three steps are void.
    sendMessage(top, "setDeactivationSetting:flag:", { 2, true });
    if (!top.isNil()) {
        sendMessage(state.displayStack(1), "popDisplay:", { top });
        sendMessage(state.displayStack(2), "pushDisplay:", { top });
    }
}

void SpringboardHelper::refreshIconModel()
{
    reloadSharedLists();
    reevaluateIconVisibility();
}

void SpringboardHelper::reloadSharedLists()
{
    // Emptied before the loaders run, so the set holds only what this reload finds.
    HelperState::shared().hiddenIdentifiers.clear();
    LoadHiddenIconList();
    LoadHideAs();
}

void SpringboardHelper::reevaluateIconVisibility()
{
    auto model = iconModel().object();
    if (!model)
        return;
    // The variables are looked up by name, so an icon model that lacks them is left untouched
    // instead of being read blindly.
    auto visibleTagsVariable = model->runtimeClass()->instanceVariable("_visibleIconTags");
    auto hiddenTagsVariable = model->runtimeClass()->instanceVariable("_hiddenIconTags");
    if (!visibleTagsVariable || !hiddenTagsVariable)
        return;
    auto visibleTags = model->ivar(*visibleTagsVariable);
    auto hiddenTags = model->ivar(*hiddenTagsVariable);
    if (visibleTags.isNil() || hiddenTags.isNil())
        return;
    // Handing the model its own tags again makes it ask isIconVisible: of every icon. System 5
    // takes copies of the sets and shows the answer at the next layout; the others take the
    // sets' members and show it at once.
    auto version = sendMessage(sendClassMessage("UIDevice", "currentDevice"), "systemVersion").stringOrEmpty();
    sendMessage(model, "setVisibilityOfIconsWithVisibleTags:hiddenTags:", { visibleTags, hiddenTags });
    // Only the version string's prefix decides; for example, "5.1.1" triggers a relayout and "6.0"
    // does not.
    if (version.starts_with("5."))
        sendMessage(model, "relayout");
}

void SpringboardHelper::debug()
{
    std::string ivars;
    // If the class is missing, the list stays empty and the alert still shows.
    if (auto cls = HelperState::shared().searchResultDeserializerClass) {
        for (auto& ivar : cls->ivarList())
            ivars += formatString("name:%s typeEncoding:%s\n", ivar.name, ivar.typeEncoding);
    }
    auto alert = sendMessage(sendClassMessage("UIAlertView", "alloc"), "initWithTitle:message:delegate:cancelButtonTitle:otherButtonTitles:",
        { "debug", formatString("ivars: %@", ivars), nullptr, "OK", nullptr });
    sendMessage(alert, "show");
}
