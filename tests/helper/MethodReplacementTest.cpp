/*
 * Checks replaceMethod on classes defined through RuntimeClass within each test. A replacement is
 * handed the implementation it displaces as `previous`, so it can wrap it, and replacing twice
 * nests the wrappers. For a method the class only inherits, the replacement becomes the class's
 * own method and `previous` reaches the superclass's current implementation. A class or method
 * that cannot be found makes replaceMethod return false and leaves the class unchanged.
 */
#include "helper/MethodReplacement.h"
#include "platform/homescreen/MessageSend.h"
#include "platform/homescreen/RuntimeObject.h"

#include <gtest/gtest.h>

namespace {

// The implementation ignores its receiver, selector and arguments and always returns the captured
// string.
Implementation answering(std::string answer)
{
    return [answer](RuntimeObject*, const std::string&, const Arguments&) -> RuntimeValue { return answer; };
}

// Wraps whatever ran before in brackets, so the answer shows the chain of implementations.
Replacement bracketing(std::string mark)
{
    // Over an implementation answering "own", the mark "first" yields "first(own)"; stacking
    // "second" on top yields "second(first(own))".
    return [mark](const Implementation& previous, RuntimeObject* self, const std::string& selector, const Arguments& arguments) -> RuntimeValue {
        return mark + "(" + previous(self, selector, arguments).stringOrEmpty() + ")";
    };
}

// Sends the selector with no arguments and reads the result as a string.
std::string send(const ObjectRef& object, const std::string& selector)
{
    return sendMessage(object.get(), selector).stringOrEmpty();
}

}

TEST(MethodReplacement, anOwnMethodIsSwappedAndTheOldOneRunsAsPrevious)
{
    auto cls = RuntimeClass::define("MRPlain", nullptr);
    cls->addMethod("name", answering("own"), "@@:");
    auto object = cls->createInstance();
    EXPECT_TRUE(replaceMethod("MRPlain", "name", bracketing("first")));
    EXPECT_EQ(send(object, "name"), "first(own)");
    EXPECT_TRUE(replaceMethod("MRPlain", "name", bracketing("second")));
    EXPECT_EQ(send(object, "name"), "second(first(own))") << "a second replacement calls on to the first";
}

// The hook goes on MRHooked only, so MRBase and its other subclass MRSibling still answer "base"
// from the one implementation they share.
TEST(MethodReplacement, anInheritedMethodIsAddedAndCallsTheSuperclassAsItIsAtEachCall)
{
    auto base = RuntimeClass::define("MRBase", nullptr);
    auto hooked = RuntimeClass::define("MRHooked", base);
    auto sibling = RuntimeClass::define("MRSibling", base);
    base->addMethod("name", answering("base"), "@@:");
    ASSERT_TRUE(replaceMethod("MRHooked", "name", bracketing("hook")));

    ASSERT_NE(hooked->ownInstanceMethod("name"), nullptr) << "the replacement became the class's own method";
    EXPECT_EQ(hooked->ownInstanceMethod("name")->typeEncoding(), "@@:") << "with the inherited method's type encoding";
    EXPECT_EQ(send(hooked->createInstance(), "name"), "hook(base)");
    EXPECT_EQ(send(base->createInstance(), "name"), "base") << "the superclass itself is untouched";
    EXPECT_EQ(send(sibling->createInstance(), "name"), "base") << "and so are its other subclasses";

    // Changing the base implementation after the hook is in place shows that `previous` is looked
    // up at each call, not fixed when the method was replaced.
    base->ownInstanceMethod("name")->setImplementation(answering("changed base"));
    EXPECT_EQ(send(hooked->createInstance(), "name"), "hook(changed base)") << "the superclass is looked up at the call";
}

TEST(MethodReplacement, missingClassesAndMethodsAreLeftAlone)
{
    auto cls = RuntimeClass::define("MRSparse", nullptr);
    EXPECT_FALSE(replaceMethod("MRNoSuchClass", "name", bracketing("hook")));
    // A class that exists but neither has nor inherits the method also counts as a miss, and no
    // method is added to it.
    EXPECT_FALSE(replaceMethod("MRSparse", "name", bracketing("hook")));
    EXPECT_EQ(cls->ownInstanceMethod("name"), nullptr);
}

TEST(MethodReplacement, argumentsAndReceiverPassThroughUnchanged)
{
    // The class declares one instance variable, "_tag", of object type "@", which the
    // implementation reads from its receiver.
    auto cls = RuntimeClass::define("MRArguments", nullptr, { { "_tag", "@" } });
    cls->addMethod("join:with:", [](RuntimeObject* self, const std::string& selector, const Arguments& arguments) -> RuntimeValue {
        return self->ivarNamed("_tag").stringOrEmpty() + ":" + selector + ":" + argumentAt(arguments, 0).stringOrEmpty() + argumentAt(arguments, 1).stringOrEmpty();
    }, "@@:@@");
    // A replacement that only calls on must yield the original's answer: "me" + ":" + "join:with:"
    // + ":" + "a" + "b" gives "me:join:with::ab", with the double colon coming from the selector's
    // own colon.
    ASSERT_TRUE(replaceMethod("MRArguments", "join:with:", [](const Implementation& previous, RuntimeObject* self, const std::string& selector, const Arguments& arguments) {
        return previous(self, selector, arguments);
    }));
    auto object = cls->createInstance();
    object->setIvarNamed("_tag", "me");
    EXPECT_EQ(sendMessage(object.get(), "join:with:", { "a", "b" }).stringOrEmpty(), "me:join:with::ab");
}
