#pragma once

// QuelvarinHelper serves the message centre "quelvarin.server" inside the home screen and
// turns each message into a call on the shared SpringboardHelper. Only the seven messages in
// its table are registered with the centre, and a message name is never looked up anywhere
// else: a peer cannot reach any other method by naming it.

#include "platform/core/Value.h"

#include <memory>
#include <optional>
#include <string>

class DistributedMessagingCenter;

class QuelvarinHelper {
public:
    static constexpr const char* centerName = "quelvarin.server";

    QuelvarinHelper();

    // {"result": answer}, or {} when the answer is nil.
    Value _handleRemoteMessage(const std::string& name, const std::optional<Value>& userInfo);
    void _handleWithoutResultRemoteMessage(const std::string& name, const std::optional<Value>& userInfo);

private:
    std::shared_ptr<DistributedMessagingCenter> m_center;
};
