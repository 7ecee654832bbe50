/*
 * Checks formatString against printf-style and %@ specifiers, including positional and malformed
 * ones. It also checks LocalizedStrings tables read from the strings folder under the resources
 * directory, with the key as fallback and conflicts found across tables. Each table test points
 * Paths at a temporary folder and reloads. It then empties the directory and reloads again, so
 * later code sees the shipped tables.
 */
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Paths.h"
#include "platform/core/StringFormat.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

TEST(StringFormat, formsTheFormatStringsUse)
{
    struct Case {
        const char* name;
        std::string result;
        std::string expected;
    };
    // Malformed input is kept rather than refused. A missing argument yields empty text, a lone
    // trailing percent stays literal, and 2.25 with %.1f gives 2.2, as C printf rounds that exact
    // tie.
    Case cases[] = {
        { "object and number", formatString("%@_%d", std::string("IMG"), 3), "IMG_3" },
        { "progress", formatString("%d of %d", 2, 10), "2 of 10" },
        { "zero padded", formatString("%02d:%02d", 5, 7), "05:07" },
        { "precision", formatString("%.1f MB", 2.25), "2.2 MB" },
        { "unsigned long", formatString("%lu bytes", size_t(42)), "42 bytes" },
        { "percent", formatString("100%%"), "100%" },
        { "positional", formatString("%2$@ %1$@", std::string("a"), std::string("b")), "b a" },
        { "missing argument", formatString("%@ and %@", std::string("one")), "one and " },
        { "trailing percent", formatString("50%"), "50%" },
        { "number as object", formatString("%@", 12), "12" },
    };
    for (auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST(LocalizedStrings, tableLookupWithTheKeyAsFallback)
{
    QTemporaryDir dir;
    auto strings = std::filesystem::path(dir.path().toStdString()) / "strings";
    std::filesystem::create_directories(strings);
    // The file mixes block and line comments with escaped quotes and \n. The expectations below
    // show the escapes decoded.
    std::ofstream(strings / "a.strings") << "/* comment */\n\"TSLoading\" = \"Loading...\";\n// line\n\"Quote\" = \"say \\\"hi\\\"\\n\";\n";
    Paths::setResourcesDirectory(dir.path().toStdString());
    LocalizedStrings::reload();
    EXPECT_EQ(localizedString("TSLoading"), "Loading...");
    EXPECT_EQ(localizedString("Quote"), "say \"hi\"\n");
    EXPECT_EQ(localizedString("MissingKey"), "MissingKey");
    // Resets to the application's own tables, so later tests see them.
    Paths::setResourcesDirectory("");
    LocalizedStrings::reload();

    std::map<std::string, std::string> table;
    // parseInto reports failure for an unterminated string and for an entry without its semicolon.
    EXPECT_FALSE(LocalizedStrings::parseInto("\"unterminated = \"x\";", table));
    EXPECT_FALSE(LocalizedStrings::parseInto("\"a\" = \"b\"", table)) << "missing semicolon";
}

TEST(LocalizedStrings, aKeyHasOneTextAcrossTheTables)
{
    QTemporaryDir dir;
    auto strings = std::filesystem::path(dir.path().toStdString()) / "strings";
    std::filesystem::create_directories(strings);
    std::ofstream(strings / "a.strings") << "\"Same\" = \"one\";\n\"Differs\" = \"first\";\n";
    std::ofstream(strings / "b.strings") << "\"Same\" = \"one\";\n\"Differs\" = \"second\";\n";
    Paths::setResourcesDirectory(dir.path().toStdString());
    LocalizedStrings::reload();
    // Only Differs is listed: Same has identical text in both tables, so it is no conflict.
    EXPECT_EQ(LocalizedStrings::conflictingKeys(), std::vector<std::string> { "Differs" });

    // The application's own tables.
    Paths::setResourcesDirectory("");
    LocalizedStrings::reload();
    // An empty resources directory makes reload fall back to the shipped tables. They contain this
    // key and have no conflicts.
    EXPECT_NE(localizedString("SettingsNotSavedMsg"), "SettingsNotSavedMsg") << "the shipped tables were found";
    EXPECT_EQ(LocalizedStrings::conflictingKeys(), std::vector<std::string> {});
}
