/*
 * Wraps a property-list body in a 4-byte big-endian length header, and builds and checks the
 * request and reply envelopes that both sides of the centre exchange.
 */
#include "platform/ipc/MessageFrame.h"

#include "platform/core/PropertyList.h"

#include <algorithm>

Value::Data MessageFrame::encode(const Value& body)
{
    auto bytes = PropertyList::serialize(body, PropertyList::Format::Binary);
    auto length = uint32_t(bytes.size());
    // Sized once and filled in place: growing a four-byte vector by insert draws a false
    // out-of-bounds warning from GCC 12 in optimised builds.
    Value::Data frame(4 + bytes.size());
    // Most significant byte first: a 300-byte body gives the header 00 00 01 2C.
    frame[0] = uint8_t(length >> 24);
    frame[1] = uint8_t(length >> 16);
    frame[2] = uint8_t(length >> 8);
    frame[3] = uint8_t(length);
    std::copy(bytes.begin(), bytes.end(), frame.begin() + 4);
    return frame;
}

uint32_t MessageFrame::bodyLength(const uint8_t* header)
{
    // Reverses the header written by encode; the callers compare the result against the size caps.
    return uint32_t(header[0]) << 24 | uint32_t(header[1]) << 16 | uint32_t(header[2]) << 8 | uint32_t(header[3]);
}

Value MessageFrame::requestEnvelope(const std::string& name, const std::optional<Value>& userInfo)
{
    Value envelope(Value::Dictionary {});
    envelope.set("name", name);
    if (userInfo)
        envelope.set("userInfo", *userInfo);
    return envelope;
}

std::optional<MessageRequest> MessageFrame::decodeRequest(const Value::Data& body)
{
    auto envelope = PropertyList::parse(body);
    if (!envelope || !envelope->isDictionary())
        return std::nullopt;
    auto name = envelope->find("name");
    // A name that is missing, is not a string or is empty makes the whole request garbage.
    if (!name || !name->asString() || name->asString()->empty())
        return std::nullopt;
    MessageRequest request { *name->asString(), std::nullopt };
    if (auto userInfo = envelope->find("userInfo")) {
        // userInfo may be absent, but when present it has to be a dictionary.
        if (!userInfo->isDictionary())
            return std::nullopt;
        request.userInfo = *userInfo;
    }
    return request;
}

Value MessageFrame::replyEnvelope(const std::optional<Value>& reply)
{
    Value envelope(Value::Dictionary {});
    if (reply)
        envelope.set("reply", *reply);
    return envelope;
}

std::optional<Value> MessageFrame::decodeReply(const Value::Data& body)
{
    auto envelope = PropertyList::parse(body);
    auto reply = envelope ? envelope->find("reply") : nullptr;
    // An envelope without "reply", such as the {} a handler without a reply produces, reads as
    // nullopt just like an unparsable body.
    if (!reply || !reply->isDictionary())
        return std::nullopt;
    return *reply;
}
