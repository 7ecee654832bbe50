#pragma once

// A label of files ("Label"). It has no behaviour of its own.

#include "platform/store/ManagedObject.h"

class QBLabel : public ManagedObject {
public:
    std::string name() const { return stringForKey("name"); }
    void setName(const std::string& name) { setValueForKey("name", name); }
};
