/*
 * Tests MessageFrame's decoding of request and reply bodies, which are binary property lists, and
 * its length prefix. A request must be a dictionary with a non-empty string name and, if present,
 * a dictionary userInfo. A reply envelope's reply member, when present, must be a dictionary. Any
 * other body, including an empty one or one that is not a property list, decodes to nullopt.
 */
#include "platform/core/PropertyList.h"
#include "platform/ipc/MessageFrame.h"

#include <gtest/gtest.h>

namespace {

// Serialises in the binary property-list format that frame bodies carry.
Value::Data binary(const Value& value)
{
    return PropertyList::serialize(value, PropertyList::Format::Binary);
}

Value dictionary(std::initializer_list<std::pair<const std::string, Value>> members)
{
    return Value(Value::Dictionary(members));
}

}

TEST(MessageFrame, requestsAreTypeCheckedAtEveryLevel)
{
    struct Case {
        const char* name;
        Value::Data body;
        std::optional<MessageRequest> expected;
    };
    auto userInfo = dictionary({ { "withObject", "com.example.alpha" } });
    const Case cases[] = {
        { "name only", binary(dictionary({ { "name", "appList" } })), MessageRequest { "appList", std::nullopt } },
        { "name and arguments", binary(dictionary({ { "name", "openApp:" }, { "userInfo", userInfo } })), MessageRequest { "openApp:", userInfo } },
        { "empty arguments", binary(dictionary({ { "name", "debug" }, { "userInfo", Value(Value::Dictionary {}) } })), MessageRequest { "debug", Value(Value::Dictionary {}) } },
        { "no name", binary(dictionary({ { "userInfo", userInfo } })), std::nullopt },
        { "empty name", binary(dictionary({ { "name", "" } })), std::nullopt },
        { "name of another type", binary(dictionary({ { "name", 7 } })), std::nullopt },
        { "arguments that are no dictionary", binary(dictionary({ { "name", "openApp:" }, { "userInfo", Value(Value::Array { "x" }) } })), std::nullopt },
        { "root that is no dictionary", binary(Value(Value::Array { "appList" })), std::nullopt },
        { "not a property list", Value::Data { 'h', 'e', 'l', 'l', 'o' }, std::nullopt },
        { "nothing", Value::Data {}, std::nullopt },
    };
    for (auto& c : cases) {
        auto request = MessageFrame::decodeRequest(c.body);
        // Presence is checked first so a wrong nullopt shows up as a plain failure. Members are
        // compared only when both sides hold a request.
        ASSERT_EQ(request.has_value(), c.expected.has_value()) << c.name;
        if (request) {
            EXPECT_EQ(request->name, c.expected->name) << c.name;
            EXPECT_EQ(request->userInfo, c.expected->userInfo) << c.name;
        }
    }
}

TEST(MessageFrame, repliesAreTypeChecked)
{
    struct Case {
        const char* name;
        Value::Data body;
        std::optional<Value> expected;
    };
    auto answer = dictionary({ { "result", "Alpha" } });
    // An envelope built from nullopt decodes to nullopt, the same result as a malformed body.
    const Case cases[] = {
        { "a reply", binary(MessageFrame::replyEnvelope(answer)), answer },
        { "an empty reply", binary(MessageFrame::replyEnvelope(Value(Value::Dictionary {}))), Value(Value::Dictionary {}) },
        { "no reply", binary(MessageFrame::replyEnvelope(std::nullopt)), std::nullopt },
        { "a reply that is no dictionary", binary(dictionary({ { "reply", "Alpha" } })), std::nullopt },
        { "garbage", Value::Data { 0, 1, 2, 3 }, std::nullopt },
    };
    for (auto& c : cases)
        EXPECT_EQ(MessageFrame::decodeReply(c.body), c.expected) << c.name;
}

TEST(MessageFrame, lengthPrefixIsBigEndianBodyLength)
{
    auto frame = MessageFrame::encode(MessageFrame::requestEnvelope("appList", std::nullopt));
    // A frame holds its header followed by a non-empty body.
    ASSERT_GT(frame.size(), MessageFrame::headerSize);
    // bodyLength reads only the header, and its value is the frame size minus the header.
    EXPECT_EQ(MessageFrame::bodyLength(frame.data()), frame.size() - MessageFrame::headerSize);
    const uint8_t big[] = { 0x01, 0x02, 0x03, 0x04 };
    // The most significant byte comes first.
    EXPECT_EQ(MessageFrame::bodyLength(big), 0x01020304u);
}
