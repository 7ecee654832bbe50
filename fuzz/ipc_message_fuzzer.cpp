// The message centre's frame bodies come from other processes: decoding a request or a reply
// must answer nullopt for anything malformed and never crash.
#include "platform/ipc/MessageFrame.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Value::Data body(data, data + size);
    if (auto request = MessageFrame::decodeRequest(body))
        (void)MessageFrame::requestEnvelope(request->name, request->userInfo);
    (void)MessageFrame::decodeReply(body);
    return 0;
}
