#pragma once

// The message centre's wire format. Each message and each reply is one frame: a 4-byte
// big-endian length, then a binary property list of exactly that many bytes.
//
//   request: { "name": message name, "userInfo": dictionary (absent when the sender gave none) }
//   reply:   { "reply": dictionary } or {} when the handler gives no reply
//
// Anything else (wrong types, extra bytes, a length over the cap) is garbage: the server drops
// the connection and the client reads nil. Frames are capped because a peer chooses the
// length: the server would otherwise buffer whatever a peer announces.

#include "platform/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>

struct MessageRequest {
    std::string name;
    std::optional<Value> userInfo;
};

class MessageFrame {
public:
    static constexpr size_t headerSize = 4;
    // Requests carry a name and an identifier or two; a quarter megabyte is far more than
    // any message of ours needs.
    static constexpr uint32_t maximumRequestSize = 256 * 1024;
    // Replies carry icon images as PNG data; 16 MB leaves room for the largest icon.
    static constexpr uint32_t maximumReplySize = 16 * 1024 * 1024;

    // Header and body of one frame.
    static Value::Data encode(const Value& body);
    // The body length a header announces.
    static uint32_t bodyLength(const uint8_t* header);

    static Value requestEnvelope(const std::string& name, const std::optional<Value>& userInfo);
    static std::optional<MessageRequest> decodeRequest(const Value::Data& body);
    static Value replyEnvelope(const std::optional<Value>& reply);
    // The reply dictionary; nullopt for "no reply" and for garbage alike.
    static std::optional<Value> decodeReply(const Value::Data& body);
};
