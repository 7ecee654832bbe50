/*
 * Keeps the process-wide registry of runtime classes and their lookups. define() registers a class
 * under a unique name and lays out its own instance variables after the superclass's; named()
 * finds it again under the mutex. Instance methods, class methods and variables are each searched
 * in the class first and then up the superclass pointers, so the next lookup sees anything added
 * to an ancestor.
 */
#include "platform/homescreen/RuntimeClass.h"

#include "platform/homescreen/RuntimeObject.h"

#include <mutex>

namespace {

struct ClassTable {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<RuntimeClass>> classes;
};

ClassTable& classTable()
{
    // Classes are never unregistered: code keeps plain pointers to them for the whole process.
    static auto* table = new ClassTable;
    return *table;
}

}

Implementation RuntimeMethod::setImplementation(Implementation implementation)
{
    // After the swap the parameter holds the old body, which is returned so a replacement can
    // still call through to it.
    std::swap(m_implementation, implementation);
    return implementation;
}

// The instance size starts at the superclass's, so the class's own variables get slots after the
// inherited ones.
RuntimeClass::RuntimeClass(std::string name, RuntimeClass* superclass)
    : m_name(std::move(name))
    , m_superclass(superclass)
    , m_instanceSize(superclass ? superclass->instanceSize() : 0)
{
}

RuntimeClass* RuntimeClass::define(const std::string& name, RuntimeClass* superclass, const std::vector<IvarDeclaration>& ivars)
{
    auto& table = classTable();
    std::lock_guard lock(table.mutex);
    // An empty or already registered name is refused, and the existing class is left untouched.
    if (name.empty() || table.classes.contains(name))
        return nullptr;
    // The constructor is private, so make_unique cannot reach it and define constructs the object
    // itself.
    std::unique_ptr<RuntimeClass> cls(new RuntimeClass(name, superclass));
    for (auto& ivar : ivars)
        cls->m_ivars.push_back({ ivar.name, ivar.typeEncoding, cls->m_instanceSize++ });
    return (table.classes[name] = std::move(cls)).get();
}

RuntimeClass* RuntimeClass::named(const std::string& name)
{
    auto& table = classTable();
    std::lock_guard lock(table.mutex);
    auto it = table.classes.find(name);
    return it == table.classes.end() ? nullptr : it->second.get();
}

bool RuntimeClass::isSubclassOf(const RuntimeClass* other) const
{
    // A class counts as a subclass of itself; a null `other` never matches, because the loop stops
    // before cls becomes null.
    for (auto cls = this; cls; cls = cls->m_superclass) {
        if (cls == other)
            return true;
    }
    return false;
}

RuntimeMethod* RuntimeClass::ownInstanceMethod(const std::string& selector) const
{
    auto it = m_methods.find(selector);
    return it == m_methods.end() ? nullptr : it->second.get();
}

RuntimeMethod* RuntimeClass::instanceMethod(const std::string& selector) const
{
    for (auto cls = this; cls; cls = cls->m_superclass) {
        if (auto method = cls->ownInstanceMethod(selector))
            return method;
    }
    return nullptr;
}

bool RuntimeClass::addMethod(const std::string& selector, Implementation implementation, const std::string& typeEncoding)
{
    // Only the class's own methods are checked, so a subclass may add a method that overrides an
    // inherited one.
    if (m_methods.contains(selector))
        return false;
    m_methods[selector] = std::make_unique<RuntimeMethod>(selector, typeEncoding, std::move(implementation));
    return true;
}

Implementation RuntimeClass::methodImplementation(const std::string& selector) const
{
    auto method = instanceMethod(selector);
    return method ? method->implementation() : Implementation();
}

bool RuntimeClass::addClassMethod(const std::string& selector, ClassImplementation implementation)
{
    return m_classMethods.emplace(selector, std::move(implementation)).second;
}

ClassImplementation RuntimeClass::classMethodImplementation(const std::string& selector) const
{
    for (auto cls = this; cls; cls = cls->m_superclass) {
        auto it = cls->m_classMethods.find(selector);
        if (it != cls->m_classMethods.end())
            return it->second;
    }
    return {};
}

const RuntimeIvar* RuntimeClass::instanceVariable(const std::string& name) const
{
    for (auto cls = this; cls; cls = cls->m_superclass) {
        for (auto& ivar : cls->m_ivars) {
            if (ivar.name == name)
                return &ivar;
        }
    }
    return nullptr;
}

ObjectRef RuntimeClass::createInstance()
{
    return std::make_shared<RuntimeObject>(this);
}
