#pragma once

// An instance of a runtime class. All of an object's state lives in its instance variables,
// so every class is described by its runtime entry alone and a replaced method sees the same
// state the original one did. Objects are owned through ObjectRef; when the last owner lets
// go, the object is sent "dealloc" (through the normal lookup, so a replaced "dealloc" runs)
// before its variables are freed. A dealloc implementation must not take a new reference to
// the object.

#include "platform/homescreen/RuntimeClass.h"
#include "platform/homescreen/RuntimeValue.h"

#include <memory>
#include <string>
#include <vector>

class RuntimeObject : public std::enable_shared_from_this<RuntimeObject> {
public:
    explicit RuntimeObject(RuntimeClass* cls);
    ~RuntimeObject();
    RuntimeObject(const RuntimeObject&) = delete;
    RuntimeObject& operator=(const RuntimeObject&) = delete;

    RuntimeClass* runtimeClass() const { return m_class; }
    bool isKindOfClass(const std::string& className) const;

    const RuntimeValue& ivar(const RuntimeIvar& ivar) const { return m_ivars.at(ivar.offset); }
    void setIvar(const RuntimeIvar& ivar, RuntimeValue value) { m_ivars.at(ivar.offset) = std::move(value); }
    // By name, for the classes' own implementations; nil for a name the class lacks.
    const RuntimeValue& ivarNamed(const std::string& name) const;
    void setIvarNamed(const std::string& name, RuntimeValue value);

    ObjectRef ref() { return shared_from_this(); }

private:
    RuntimeClass* m_class;
    std::vector<RuntimeValue> m_ivars;
};
