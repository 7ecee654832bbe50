#include "platform/core/Value.h"

#include <gtest/gtest.h>

TEST(Value, checkedReadsRefuseOtherTypes)
{
    Value dict;
    dict.set("name", "A");
    dict.set("count", 3);
    dict.set("flag", true);
    EXPECT_EQ(dict.stringFor("name"), "A");
    EXPECT_EQ(dict.integerFor("count"), 3);
    EXPECT_TRUE(dict.boolFor("flag"));
    // Mistyped members fall back instead of converting.
    EXPECT_EQ(dict.stringFor("count", "none"), "none");
    EXPECT_EQ(dict.find("name")->asInteger(), std::nullopt);
    EXPECT_EQ(Value("x").find("name"), nullptr);
    // Archives store booleans as integers too.
    EXPECT_EQ(Value(1).asBool(), true);
    EXPECT_EQ(Value(2.5).asInteger(), std::nullopt);
    EXPECT_EQ(Value(2).asReal(), 2.0);
}
