/*
 * Serves the helper's message centre by sending each message name through one of two fixed tables
 * to a call on the shared SpringboardHelper. The constructor starts the centre's server on the
 * current thread, then registers every name in both tables. Names with a result are answered with
 * a dictionary, the others with nothing. Both handlers go through perform, which picks out the
 * optional "withObject" and "withObject2" arguments and ignores any name its table lacks.
 */
#include "helper/QuelvarinHelper.h"

#include "helper/SpringboardHelper.h"
#include "platform/ipc/DistributedMessagingCenter.h"

#include <functional>
#include <map>

namespace {

// "withObject" and "withObject2" from the arguments; a message taking fewer ignores the rest.
using MessageBody = std::function<std::optional<Value>(SpringboardHelper&, const Value* object, const Value* object2)>;

// An identifier argument of the wrong type is no identifier the home screen knows.
std::string identifierFrom(const Value* object)
{
    // A missing or non-string argument becomes the empty string, which is passed on as the
    // identifier rather than refused.
    return object && object->asString() ? *object->asString() : std::string();
}

template<typename T>
std::optional<Value> optionalValue(std::optional<T> answer)
{
    // A nil answer stays nullopt, so _handleRemoteMessage leaves "result" out of its reply.
    if (!answer)
        return std::nullopt;
    return Value(std::move(*answer));
}

const std::map<std::string, MessageBody>& messagesWithResult()
{
    // A function-local static is built once on first use, so registration and every dispatch read
    // the same map.
    static const std::map<std::string, MessageBody> table {
        { "appList", [](SpringboardHelper& helper, const Value*, const Value*) -> std::optional<Value> { return Value(helper.appList()); } },
        { "displayNameForAppId:", [](SpringboardHelper& helper, const Value* object, const Value*) { return optionalValue(helper.displayNameForAppId(identifierFrom(object))); } },
        { "iconForAppId:", [](SpringboardHelper& helper, const Value* object, const Value*) { return optionalValue(helper.iconForAppId(identifierFrom(object))); } },
        { "smallIconForAppId:", [](SpringboardHelper& helper, const Value* object, const Value*) { return optionalValue(helper.smallIconForAppId(identifierFrom(object))); } },
    };
    return table;
}

const std::map<std::string, MessageBody>& messagesWithoutResult()
{
    static const std::map<std::string, MessageBody> table {
        { "openApp:", [](SpringboardHelper& helper, const Value* object, const Value*) -> std::optional<Value> { helper.openApp(identifierFrom(object)); return std::nullopt; } },
        { "refreshIconModel", [](SpringboardHelper& helper, const Value*, const Value*) -> std::optional<Value> { helper.refreshIconModel(); return std::nullopt; } },
        { "debug", [](SpringboardHelper& helper, const Value*, const Value*) -> std::optional<Value> { helper.debug(); return std::nullopt; } },
    };
    return table;
}

std::optional<Value> perform(const std::map<std::string, MessageBody>& table, const std::string& name, const std::optional<Value>& userInfo)
{
    auto body = table.find(name);
    if (body == table.end())
        return std::nullopt;
    auto object = userInfo ? userInfo->find("withObject") : nullptr;
    auto object2 = userInfo ? userInfo->find("withObject2") : nullptr;
    return body->second(SpringboardHelper::sharedInstance(), object, object2);
}

}

QuelvarinHelper::QuelvarinHelper()
    : m_center(DistributedMessagingCenter::centerNamed(centerName))
{
    m_center->runServerOnCurrentThread();
    for (auto& entry : messagesWithResult()) {
        // The lambda captures this, so the centre's callbacks reach this object and it must
        // outlive the registration.
        m_center->registerForMessageName(entry.first, [this](const std::string& message, const std::optional<Value>& userInfo) -> std::optional<Value> {
            return _handleRemoteMessage(message, userInfo);
        });
    }
    for (auto& entry : messagesWithoutResult()) {
        m_center->registerForMessageName(entry.first, [this](const std::string& message, const std::optional<Value>& userInfo) -> std::optional<Value> {
            // The reply is dropped and nullopt returned, so a peer sending these names never gets
            // a dictionary back.
            _handleWithoutResultRemoteMessage(message, userInfo);
            return std::nullopt;
        });
    }
}

Value QuelvarinHelper::_handleRemoteMessage(const std::string& name, const std::optional<Value>& userInfo)
{
    // The reply starts as an empty dictionary, so an unknown name and a nil answer both reply {}.
    // For example, displayNameForAppId: with an unknown identifier sends displayName to nil, gets
    // no string, and replies {} rather than {"result": ""}.
    Value reply(Value::Dictionary {});
    if (auto answer = perform(messagesWithResult(), name, userInfo))
        reply.set("result", std::move(*answer));
    return reply;
}

void QuelvarinHelper::_handleWithoutResultRemoteMessage(const std::string& name, const std::optional<Value>& userInfo)
{
    // The answer, nullopt for each body in this table, is discarded.
    perform(messagesWithoutResult(), name, userInfo);
}
