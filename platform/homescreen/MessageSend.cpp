/*
 * Dispatches named messages to objects and classes. Each send resolves the selector against the
 * receiver's class chain at the moment of the call, then invokes the implementation it finds with
 * the receiver, selector and arguments. A null receiver yields nil; an unanswered selector yields
 * nil after a log line.
 */
#include "platform/homescreen/MessageSend.h"

#include "platform/core/Log.h"
#include "platform/homescreen/RuntimeObject.h"

RuntimeValue sendMessage(RuntimeObject* receiver, const std::string& selector, const Arguments& arguments)
{
    if (!receiver)
        return {};
    // The implementation comes back as a copied std::function, so a method replaced during the
    // call cannot destroy the body that is running.
    auto implementation = receiver->runtimeClass()->methodImplementation(selector);
    if (!implementation) {
        logFormat("-[%@ %@]: unrecognized selector", receiver->runtimeClass()->name(), selector);
        return {};
    }
    return implementation(receiver, selector, arguments);
}

RuntimeValue sendMessage(const RuntimeValue& receiver, const std::string& selector, const Arguments& arguments)
{
    // A nil value, or a value that holds no object, has no object pointer, so this reaches the
    // null-receiver case and answers nil.
    return sendMessage(receiver.object(), selector, arguments);
}

RuntimeValue sendClassMessage(RuntimeClass* receiver, const std::string& selector, const Arguments& arguments)
{
    if (!receiver)
        return {};
    auto implementation = receiver->classMethodImplementation(selector);
    if (!implementation) {
        logFormat("+[%@ %@]: unrecognized selector", receiver->name(), selector);
        return {};
    }
    return implementation(receiver, selector, arguments);
}

RuntimeValue sendClassMessage(const std::string& className, const std::string& selector, const Arguments& arguments)
{
    return sendClassMessage(RuntimeClass::named(className), selector, arguments);
}

bool respondsToSelector(const RuntimeObject* receiver, const std::string& selector)
{
    return receiver && receiver->runtimeClass()->instanceMethod(selector);
}
