/*
 * Checks FileListing::text, which renders a folder and its items as single-quoted array text. It
 * starts with a label row with id -1, either the top-directory text when no folder is given or
 * "Currently in folder" with a Go Up link, then numbers the items from 0 with class folder or
 * file. Quotes and backslashes in names get a backslash, and percent signs pass through unchanged.
 */
#include "FileManagerControllers/HTTPFileManager/FileListing.h"

#include <gtest/gtest.h>

TEST(FileListing, textTable)
{
    struct Case {
        const char* label;
        std::optional<std::string> folder;
        std::vector<FileListingItem> items;
        const char* expected;
    };
    const Case cases[] = {
        { "empty root", std::nullopt, {}, "[{'name':'(You are in the top directory)', 'id':-1, 'class':'label'}]" },
        { "root with a folder", std::nullopt, { { "Pictures", true } },
            "[{'name':'(You are in the top directory)', 'id':-1, 'class':'label'},"
            "{'name':'Pictures', 'id':0, 'class':'folder'}]" },
        { "folder with a subfolder and a file", "Trip", { { "Day 1", true }, { "map.png", false } },
            "[{'name':'Currently in folder: Trip (<a href=\"/files/Go Up A Directory\" class=\"link\">Go Up A "
            "Directory</a>)', 'id':-1, 'class':'label'},"
            "{'name':'Day 1', 'id':0, 'class':'folder'},{'name':'map.png', 'id':1, 'class':'file'}]" },
        { "quotes in names", "it's", { { "a'b\\c", false } },
            "[{'name':'Currently in folder: it\\'s (<a href=\"/files/Go Up A Directory\" class=\"link\">Go Up A "
            "Directory</a>)', 'id':-1, 'class':'label'},"
            "{'name':'a\\'b\\\\c', 'id':0, 'class':'file'}]" },
        { "percent signs stay", std::nullopt, { { "100%d.txt", false } },
            "[{'name':'(You are in the top directory)', 'id':-1, 'class':'label'},"
            "{'name':'100%d.txt', 'id':0, 'class':'file'}]" },
    };
    // Each case prints its label on failure so a mismatch is traced to its input.
    for (const auto& c : cases)
        EXPECT_EQ(FileListing::text(c.folder, c.items), c.expected) << c.label;
}
