/*
 * Tests a small message-dispatch runtime. Classes are defined by name in a registry, each with an
 * optional superclass, and methods and class methods are attached to them as callables.
 * sendMessage and sendClassMessage look those methods up along the superclass chain at the moment
 * of each send, so methods added or swapped later are seen at once. The tests also check that
 * instance variables are laid out with inherited slots first, that dropping the last shared
 * reference dispatches dealloc through the same lookup, and that RuntimeValue accessors answer
 * empty for types a value does not hold. Because define refuses a name that is already registered,
 * each test uses its own class names.
 */
#include "platform/homescreen/MessageSend.h"
#include "platform/homescreen/RuntimeClass.h"
#include "platform/homescreen/RuntimeObject.h"

#include <gtest/gtest.h>

namespace {

// Builds an implementation that ignores its receiver, selector and arguments and returns the
// captured string. A send's answer then shows which class's method was reached. The string is
// captured by value so the callable outlives the parameter.
Implementation answering(std::string answer)
{
    return [answer](RuntimeObject*, const std::string&, const Arguments&) -> RuntimeValue { return answer; };
}

}

TEST(Runtime, methodsAndClassMethodsAreFoundThroughTheSuperclassChainAtSendTime)
{
    // Builds the chain RTLeaf, RTMiddle, RTBase, where the null superclass makes RTBase a root.
    auto base = RuntimeClass::define("RTBase", nullptr);
    auto middle = RuntimeClass::define("RTMiddle", base);
    auto leaf = RuntimeClass::define("RTLeaf", middle);
    ASSERT_TRUE(base && middle && leaf);
    // Defining a name again answers nullptr and leaves the first class registered.
    EXPECT_EQ(RuntimeClass::define("RTBase", nullptr), nullptr) << "a name is registered once";
    EXPECT_EQ(RuntimeClass::named("RTLeaf"), leaf);
    EXPECT_EQ(RuntimeClass::named("RTMissing"), nullptr);

    base->addMethod("name", answering("base"), "@@:");
    // The class method receives the class the message was sent to, not the class it was defined
    // on. Sending make to RTLeaf therefore creates an RTLeaf instance.
    base->addClassMethod("make", [](RuntimeClass* receiver, const std::string&, const Arguments&) -> RuntimeValue { return receiver->createInstance(); });
    auto object = sendClassMessage("RTLeaf", "make").objectRef();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->runtimeClass(), leaf) << "an inherited class method runs for the subclass";
    EXPECT_EQ(sendMessage(object.get(), "name").stringOrEmpty(), "base");
    // ownInstanceMethod looks only at the class itself, while instanceMethod walks up the chain
    // and returns base's own method object.
    EXPECT_EQ(leaf->ownInstanceMethod("name"), nullptr);
    EXPECT_EQ(leaf->instanceMethod("name"), base->ownInstanceMethod("name"));

    // The addition succeeds because RTMiddle has no own method of that name. It then shadows
    // RTBase's method for RTMiddle and RTLeaf.
    EXPECT_TRUE(middle->addMethod("name", answering("middle"), "@@:")) << "a method only inherited can be added";
    EXPECT_FALSE(middle->addMethod("name", answering("again"), "@@:")) << "an own method cannot be added twice";
    EXPECT_EQ(sendMessage(object.get(), "name").stringOrEmpty(), "middle") << "a method added later is seen at once";

    // setImplementation hands back the replaced callable, which can still be called directly as
    // the next line does.
    auto previous = middle->ownInstanceMethod("name")->setImplementation(answering("swapped"));
    EXPECT_EQ(previous(object.get(), "name", {}).stringOrEmpty(), "middle") << "setting an implementation answers the old one";
    EXPECT_EQ(sendMessage(object.get(), "name").stringOrEmpty(), "swapped");
    EXPECT_EQ(middle->ownInstanceMethod("name")->typeEncoding(), "@@:");
}

TEST(Runtime, nilAndUnknownSelectorsAnswerNil)
{
    auto cls = RuntimeClass::define("RTQuiet", nullptr);
    auto object = cls->createInstance();
    // A null object, a nil value and a non-object value all answer nil instead of failing.
    EXPECT_TRUE(sendMessage(nullptr, "anything").isNil());
    EXPECT_TRUE(sendMessage(RuntimeValue(), "anything").isNil());
    EXPECT_TRUE(sendMessage(RuntimeValue("a string"), "anything").isNil()) << "only objects receive messages";
    EXPECT_TRUE(sendMessage(object.get(), "missing:", { 1 }).isNil());
    EXPECT_TRUE(sendClassMessage("RTNoSuchClass", "alloc").isNil());
    EXPECT_FALSE(respondsToSelector(object.get(), "missing:"));
    EXPECT_FALSE(respondsToSelector(nullptr, "missing:"));
}

TEST(Runtime, instanceVariablesAreFoundByNameWithInheritedOnesFirst)
{
    // Each variable is given as a name and type-encoding pair. Offsets count slots: _a is 0, _b is
    // 1, and the derived _c follows at 2, which makes instanceSize 3.
    auto base = RuntimeClass::define("RTIvarBase", nullptr, { { "_a", "i" }, { "_b", "@" } });
    auto derived = RuntimeClass::define("RTIvarDerived", base, { { "_c", "B" } });
    EXPECT_EQ(derived->instanceSize(), 3u);
    ASSERT_EQ(derived->ivarList().size(), 1u) << "the list holds the class's own variables";
    EXPECT_EQ(derived->ivarList()[0].name, "_c");
    EXPECT_EQ(derived->ivarList()[0].typeEncoding, "B");
    EXPECT_EQ(derived->ivarList()[0].offset, 2u);
    // instanceVariable also searches superclasses, unlike ivarList.
    auto inherited = derived->instanceVariable("_b");
    ASSERT_NE(inherited, nullptr);
    EXPECT_EQ(inherited->offset, 1u);
    EXPECT_EQ(derived->instanceVariable("_missing"), nullptr);

    auto object = derived->createInstance();
    EXPECT_TRUE(object->ivar(*inherited).isNil()) << "a new object's variables are nil";
    object->setIvar(*inherited, "value");
    EXPECT_EQ(object->ivarNamed("_b").stringOrEmpty(), "value");
    // Setting a name that no class in the chain declares is ignored, so reading it back stays nil.
    object->setIvarNamed("_missing", 1);
    EXPECT_TRUE(object->ivarNamed("_missing").isNil());
}

TEST(Runtime, releasingTheLastOwnerSendsDeallocThroughTheLookup)
{
    auto base = RuntimeClass::define("RTDeallocBase", nullptr, { { "_name", "@" } });
    auto derived = RuntimeClass::define("RTDeallocDerived", base);
    std::vector<std::string> deallocated;
    // dealloc is defined only on the base class and captures the vector by reference, so the
    // vector must outlive every object.
    base->addMethod("dealloc", [&](RuntimeObject* self, const std::string&, const Arguments&) -> RuntimeValue {
        deallocated.push_back(self->runtimeClass()->name() + ":" + self->ivarNamed("_name").stringOrEmpty());
        return {};
    }, "v@:");
    auto object = derived->createInstance();
    object->setIvarNamed("_name", "first");
    // A second owner keeps the object alive after the first reset. Only the last release sends
    // dealloc, and it reports the derived class's name.
    auto second = object;
    object.reset();
    EXPECT_TRUE(deallocated.empty());
    second.reset();
    EXPECT_EQ(deallocated, std::vector<std::string> { "RTDeallocDerived:first" }) << "dealloc sees the object's variables";
}

TEST(Runtime, valuesAnswerNilForOtherTypes)
{
    EXPECT_TRUE(RuntimeValue(ObjectRef()).isNil()) << "a null object is nil";
    RuntimeValue three(3);
    EXPECT_EQ(three.asString(), nullptr);
    EXPECT_EQ(RuntimeValue("x").asInteger(), std::nullopt);
    // A bool reads as integer 1 and an integer reads as a real, but a real such as 2.5 does not
    // narrow to an integer.
    EXPECT_EQ(RuntimeValue(true).asInteger(), 1);
    EXPECT_EQ(RuntimeValue(2).asReal(), 2.0);
    EXPECT_EQ(RuntimeValue(2.5).asInteger(), std::nullopt);
    EXPECT_EQ(RuntimeValue(Size { 1, 2 }).asSize(), (Size { 1, 2 }));
    EXPECT_EQ(three.asSize(), std::nullopt);
    Arguments two { 1, "b" };
    // Index 1 is the second argument. An index past the end answers nil instead of failing.
    EXPECT_EQ(argumentAt(two, 1).stringOrEmpty(), "b");
    EXPECT_TRUE(argumentAt(two, 7).isNil()) << "a missing argument is nil";
}
