/*
 * Holds an instance's variable slots, sized from its class, and reaches them by offset or by name
 * through the class's variable lookup; destruction sends dealloc when the class chain defines one.
 */
#include "platform/homescreen/RuntimeObject.h"

#include "platform/core/Log.h"
#include "platform/homescreen/MessageSend.h"

RuntimeObject::RuntimeObject(RuntimeClass* cls)
    : m_class(cls)
    , m_ivars(cls->instanceSize())
{
}

RuntimeObject::~RuntimeObject()
{
    // The check comes first so that destroying an object of a class without dealloc does not log
    // an unrecognized selector.
    if (m_class->instanceMethod("dealloc"))
        sendMessage(this, "dealloc");
}

bool RuntimeObject::isKindOfClass(const std::string& className) const
{
    auto cls = RuntimeClass::named(className);
    return cls && m_class->isSubclassOf(cls);
}

const RuntimeValue& RuntimeObject::ivarNamed(const std::string& name) const
{
    static const RuntimeValue nil;
    auto ivar = m_class->instanceVariable(name);
    return ivar ? m_ivars.at(ivar->offset) : nil;
}

void RuntimeObject::setIvarNamed(const std::string& name, RuntimeValue value)
{
    if (auto ivar = m_class->instanceVariable(name))
        m_ivars.at(ivar->offset) = std::move(value);
    else
        logFormat("%@ has no instance variable %@", m_class->name(), name);
}
