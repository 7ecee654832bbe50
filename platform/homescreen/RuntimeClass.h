#pragma once

// The home screen's object runtime: classes registered by name, each with a superclass,
// named instance and class methods whose implementations can be replaced at run time, and
// instance variables that can be found by name. It exists so that a library loaded into the
// home-screen process can change what the home screen's own classes do, the way the phone's
// tweak libraries did: look a class up by name, find a method (its own or inherited), add a
// method to a class that only inherits it, or swap an implementation and keep the old one.
//
// Method lookup walks the superclass chain at every send, so a method added to a class later
// takes effect at once and an implementation looked up "at the moment of the call" sees the
// superclass as it is then. Classes live for the whole process and are never unregistered.
// Everything here runs on the home screen's main thread, like the original's message sends;
// only the class table itself is safe to read from other threads.

#include "platform/homescreen/RuntimeValue.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class RuntimeClass;

// An instance method's body: receiver, the selector it was sent as, and the arguments.
using Implementation = std::function<RuntimeValue(RuntimeObject* self, const std::string& selector, const Arguments& arguments)>;
// A class method's body: the class it was sent to (which may be a subclass of the definer).
using ClassImplementation = std::function<RuntimeValue(RuntimeClass* receiver, const std::string& selector, const Arguments& arguments)>;

class RuntimeMethod {
public:
    RuntimeMethod(std::string selector, std::string typeEncoding, Implementation implementation)
        : m_selector(std::move(selector))
        , m_typeEncoding(std::move(typeEncoding))
        , m_implementation(std::move(implementation))
    {
    }

    const std::string& selector() const { return m_selector; }
    const std::string& typeEncoding() const { return m_typeEncoding; }
    const Implementation& implementation() const { return m_implementation; }
    // Answers the implementation it replaced.
    Implementation setImplementation(Implementation implementation);

private:
    std::string m_selector;
    std::string m_typeEncoding;
    Implementation m_implementation;
};

struct RuntimeIvar {
    std::string name;
    std::string typeEncoding;
    // Index of the variable's slot in an instance (inherited variables come first).
    size_t offset { 0 };
};

class RuntimeClass {
public:
    struct IvarDeclaration {
        std::string name;
        std::string typeEncoding;
    };

    // Registers a class with its own instance variables; null when the name is taken.
    static RuntimeClass* define(const std::string& name, RuntimeClass* superclass, const std::vector<IvarDeclaration>& ivars = {});
    // The class registered under `name`, or null.
    static RuntimeClass* named(const std::string& name);

    const std::string& name() const { return m_name; }
    RuntimeClass* superclass() const { return m_superclass; }
    bool isSubclassOf(const RuntimeClass* other) const;

    // The method the class answers `selector` with: its own or the nearest superclass's.
    RuntimeMethod* instanceMethod(const std::string& selector) const;
    // Only a method the class itself defines.
    RuntimeMethod* ownInstanceMethod(const std::string& selector) const;
    // Adds a method of the class's own; false (nothing changes) when the class already has
    // one of that name. A method it only inherits does not count.
    bool addMethod(const std::string& selector, Implementation implementation, const std::string& typeEncoding);
    // What a send of `selector` to an instance would run now; empty when nothing answers.
    Implementation methodImplementation(const std::string& selector) const;

    bool addClassMethod(const std::string& selector, ClassImplementation implementation);
    // Own or inherited; empty when nothing answers.
    ClassImplementation classMethodImplementation(const std::string& selector) const;

    // Own or inherited instance variable, or null.
    const RuntimeIvar* instanceVariable(const std::string& name) const;
    // The class's own instance variables in declaration order.
    const std::vector<RuntimeIvar>& ivarList() const { return m_ivars; }
    size_t instanceSize() const { return m_instanceSize; }

    // A new instance with every instance variable nil (the original's alloc).
    ObjectRef createInstance();

private:
    RuntimeClass(std::string name, RuntimeClass* superclass);

    std::string m_name;
    RuntimeClass* m_superclass { nullptr };
    std::map<std::string, std::unique_ptr<RuntimeMethod>> m_methods;
    std::map<std::string, ClassImplementation> m_classMethods;
    std::vector<RuntimeIvar> m_ivars;
    size_t m_instanceSize { 0 };
};
