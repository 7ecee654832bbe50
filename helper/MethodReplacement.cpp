/*
 * Installs a replacement that gets a shared "previous" slot. The slot looks up the superclass's
 * implementation at call time, and is overwritten with the displaced implementation when the class
 * defines the method itself.
 */
#include "helper/MethodReplacement.h"

#include <memory>

bool replaceMethod(const std::string& className, const std::string& selector, Replacement replacement)
{
    auto cls = RuntimeClass::named(className);
    auto method = cls ? cls->instanceMethod(selector) : nullptr;
    if (!method)
        return false;
    auto superclass = cls->superclass();
    auto previous = std::make_shared<Implementation>([superclass, selector](RuntimeObject* self, const std::string& sent, const Arguments& arguments) -> RuntimeValue {
        auto inherited = superclass ? superclass->methodImplementation(selector) : Implementation();
        return inherited ? inherited(self, sent, arguments) : RuntimeValue();
    });
    Implementation installed = [previous, replacement = std::move(replacement)](RuntimeObject* self, const std::string& sent, const Arguments& arguments) {
        return replacement(*previous, self, sent, arguments);
    };
    // addMethod fails when the class already has its own method. The installed closure holds the
    // same slot, so filling it after the swap still reaches the replacement.
    if (!cls->addMethod(selector, installed, method->typeEncoding()))
        *previous = cls->ownInstanceMethod(selector)->setImplementation(std::move(installed));
    return true;
}
