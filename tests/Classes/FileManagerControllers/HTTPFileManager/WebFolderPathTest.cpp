/*
 * Checks WebFolderPath's round trip between folder steps and their URL form: steps are
 * percent-encoded and joined with '/', and decoding gives the same steps. Any form that climbs,
 * has an empty step or fails to decode names no folder and reads as the root.
 */
#include "FileManagerControllers/HTTPFileManager/WebFolderPath.h"

#include <gtest/gtest.h>

TEST(WebFolderPath, foldersTravelAsEncodedStepsAndComeBackWhole)
{
    struct Case {
        const char* label;
        std::vector<std::string> steps;
        const char* encoded;
    };
    // The root is the empty step list and encodes as "". '%' and characters that would split a
    // query, header or quoted string are escaped.
    const Case cases[] = {
        { "the root", {}, "" },
        { "a fixed folder", { "Misc." }, "Misc." },
        { "two steps", { "Pictures", "Holiday" }, "Pictures/Holiday" },
        { "spaces and an emoji", { "Urlaub 🏖️ 2026" }, "Urlaub%20%F0%9F%8F%96%EF%B8%8F%202026" },
        { "what a query or header would read otherwise", { "50% & more+#?", "x=y;'\"" },
            "50%25%20%26%20more%2B%23%3F/x%3Dy%3B%27%22" },
    };
    for (const auto& c : cases) {
        WebFolderPath path(c.steps);
        EXPECT_EQ(path.encoded(), c.encoded) << c.label;
        auto read = WebFolderPath::fromEncoded(c.encoded);
        EXPECT_TRUE(read.namesAFolder()) << c.label;
        EXPECT_EQ(read.steps(), c.steps) << c.label;
    }
    // Escapes in either case, and characters a browser leaves unescaped, read the same.
    EXPECT_EQ(WebFolderPath::fromEncoded("Urlaub%20%f0%9f%8f%96%ef%b8%8f%202026").steps(),
        std::vector<std::string> { "Urlaub 🏖️ 2026" });
    // A raw '+' stays a plus, not a space.
    EXPECT_EQ(WebFolderPath::fromEncoded("a+b(1)").steps(), std::vector<std::string> { "a+b(1)" });
}

TEST(WebFolderPath, aPathThatClimbsSkipsOrDoesNotDecodeNamesNothing)
{
    // Dot steps are refused even when escaped, and so are empty steps from doubled, leading or
    // trailing slashes and an escaped slash inside one step. Bad escapes and bytes that are not
    // valid UTF-8 fail to decode.
    const char* cases[] = { "..", ".", "Text/..", "%2E%2E", "Text/%2e", "a//b", "/Text", "Text/", "Pictures%2FHoliday",
        "%E9", "a%2", "%zz", "%00%C3" };
    for (const char* encoded : cases) {
        auto path = WebFolderPath::fromEncoded(encoded);
        EXPECT_FALSE(path.namesAFolder()) << encoded;
        EXPECT_TRUE(path.steps().empty()) << encoded;
        EXPECT_EQ(path.encoded(), "") << encoded;
    }
}
