// Property lists from outside (message-centre messages, files in shared folders) go through
// PropertyList::parse; whatever it accepts must also write back out in both formats.
#include "platform/core/PropertyList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto value = PropertyList::parse(Value::Data(data, data + size));
    if (!value)
        return 0;
    for (auto format : { PropertyList::Format::Xml, PropertyList::Format::Binary }) {
        Value::Data bytes = PropertyList::serialize(*value, format);
        if (bytes.empty() || !PropertyList::parse(bytes))
            __builtin_trap();
    }
    return 0;
}
