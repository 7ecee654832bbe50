#pragma once

// The general pasteboard over the system clipboard (Qt's). Data is put under the type name
// the caller gives, and also under the MIME type its bytes really are, so that desktop
// programs can paste it.

#include "platform/core/Value.h"

#include <optional>
#include <string>

class Pasteboard {
public:
    // Main thread only, like every clipboard.
    static void setData(const Value::Data& data, const std::string& forPasteboardType);
    static std::optional<Value::Data> dataForPasteboardType(const std::string& type);
};
