/*
 * Checks the entity sort comparators on files and folders built in memory from name strings, and
 * checks the date order on real files in a test vault. entities turns each name into a File or a
 * Directory. sorted runs sortEntities with a sort order code and turns the result back into names,
 * so the expected orders read as plain string lists.
 */
#include "Classes/FileManagerControllers/BaseDirectoryClasses/EntityComparators.h"

#include "tests/Classes/Common/VaultTestFixture.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

std::shared_ptr<BaseEntity> entity(const std::string& name)
{
    // A trailing "/" marks a folder in these tables.
    if (!name.empty() && name.back() == '/') {
        // Strips the slash, so "b/" makes a folder named b.
        auto folder = std::make_shared<Directory>();
        folder->setName(name.substr(0, name.size() - 1));
        return folder;
    }
    auto file = std::make_shared<File>();
    file->setName(name);
    return file;
}

std::vector<std::shared_ptr<BaseEntity>> entities(const Names& names)
{
    std::vector<std::shared_ptr<BaseEntity>> list;
    for (const auto& name : names)
        list.push_back(entity(name));
    return list;
}

Names sorted(const Names& names, int order)
{
    auto list = entities(names);
    sortEntities(list, order);
    Names result;
    for (const auto& item : list)
        result.push_back(item->name() + (std::dynamic_pointer_cast<Directory>(item) ? "/" : ""));
    return result;
}

TEST(EntityComparatorsTest, alphabeticalOrdersBothWays)
{
    struct Case {
        const char* label;
        Names input;
        Names ascending;
        Names descending;
    };
    // Each row gives the input, then the expected ascending and descending orders. Digit runs
    // compare by value, so IMG_2 comes before IMG_10 because 2 < 10. Folders stay first in both
    // directions. When the values tie, the full name or the extension decides. A 30-digit run,
    // longer than any 64-bit integer can hold, is still ordered by value.
    const Case cases[] = {
        { "numbers by value", { "IMG_2.jpg", "IMG_10.jpg", "IMG_1.jpg" }, { "IMG_1.jpg", "IMG_2.jpg", "IMG_10.jpg" },
            { "IMG_10.jpg", "IMG_2.jpg", "IMG_1.jpg" } },
        { "folders first whatever the numbers", { "track2.mp3", "track1/" }, { "track1/", "track2.mp3" }, { "track1/", "track2.mp3" } },
        { "folders first in both directions", { "b.txt", "a/", "c/" }, { "a/", "c/", "b.txt" }, { "c/", "a/", "b.txt" } },
        { "capitals before small letters", { "apple", "Zebra" }, { "Zebra", "apple" }, { "apple", "Zebra" } },
        { "equal numbers: the extension decides", { "photo7.png", "photo7.jpg" }, { "photo7.jpg", "photo7.png" },
            { "photo7.png", "photo7.jpg" } },
        { "leading zeros: the full name decides", { "IMG_1.jpg", "IMG_01.jpg", "IMG_001.jpg" }, { "IMG_001.jpg", "IMG_01.jpg", "IMG_1.jpg" },
            { "IMG_1.jpg", "IMG_01.jpg", "IMG_001.jpg" } },
        { "a 30-digit number", { "x123456789012345678901234567891", "x123456789012345678901234567890", "x9" },
            { "x9", "x123456789012345678901234567890", "x123456789012345678901234567891" },
            { "x123456789012345678901234567891", "x123456789012345678901234567890", "x9" } },
        { "runs inside names", { "a10", "a1b", "a9" }, { "a1b", "a9", "a10" }, { "a10", "a9", "a1b" } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sorted(c.input, SortOrderAlphabeticalAscending), c.ascending) << c.label;
        EXPECT_EQ(sorted(c.input, SortOrderAlphabeticalDescending), c.descending) << c.label;
    }
}

// The names that broke the old rules: with a strict weak ordering every pair answers one way
// and the order is transitive over every triple.
TEST(EntityComparatorsTest, everyComparatorIsAStrictWeakOrdering)
{
    // Mixed case, an empty name, leading punctuation, folders and equal numeric values produce the
    // awkward pairs.
    const auto list = entities({ "x1.txt", "x2/", "a.txt", "a9", "a10", "a1b", "A", "a", "x01.txt", "x1", "photo7.png",
        "photo7.jpg", "IMG_1.JPG", "IMG_1.jpg", "b/", "1", "-", "a-", "readme", ".hidden", "" });
    using Compare = ComparisonResult (*)(const BaseEntity&, const BaseEntity&);
    for (Compare compare : { alphabeticalAscendingCompareEntities, alphabeticalDescendingCompareEntities,
             filetypeAscendingCompareEntities, filetypeDescendingCompareEntities }) {
        auto less = [&](const auto& l, const auto& r) { return compare(*l, *r) == ComparisonResult::Ascending; };
        for (const auto& a : list) {
            EXPECT_FALSE(less(a, a)) << a->name();
            for (const auto& b : list) {
                // Swapping the arguments must negate the result. This check relies on Ascending
                // and Descending being negatives of each other.
                EXPECT_EQ(compare(*a, *b), ComparisonResult(-int(compare(*b, *a)))) << a->name() << " / " << b->name();
                for (const auto& c : list) {
                    // Transitivity is checked over every triple. With 21 names that is 21 × 21 ×
                    // 21 = 9261 triples per comparator.
                    if (less(a, b) && less(b, c)) {
                        EXPECT_TRUE(less(a, c)) << a->name() << " < " << b->name() << " < " << c->name();
                    }
                }
            }
        }
    }
}

TEST(EntityComparatorsTest, fileTypeOrderKeepsFoldersFirstAndEqualKindsInPlace)
{
    const Names input { "b.TXT", "z/", "a.jpg", "c.txt", "d.Jpg" };
    // File type order groups by extension regardless of case and keeps folders first in both
    // directions. Within one kind it keeps the input order, so b.TXT stays before c.txt.
    EXPECT_EQ(sorted(input, SortOrderFileTypeAscending), (Names { "z/", "a.jpg", "d.Jpg", "b.TXT", "c.txt" }));
    EXPECT_EQ(sorted(input, SortOrderFileTypeDescending), (Names { "z/", "b.TXT", "c.txt", "a.jpg", "d.Jpg" }));
    EXPECT_EQ(sorted(input, SortOrderManual), input);
    // Manual order and an unknown code such as 42 leave the list exactly as given.
    EXPECT_EQ(sorted(input, 42), input);
}

class EntityDateOrderTest : public VaultTest { };

TEST_F(EntityDateOrderTest, dateOrderFollowsCreationWithFoldersFirstAndUnreadableDatesLast)
{
    auto folder = userFolder("Dates");
    for (const char* name : { "first.txt", "second.txt", "third.txt" })
        fileIn(folder, name);
    FileManager::createSubdirectoryForDirectory(folder, "inner");
    auto gone = fileIn(folder, "gone.txt");
    // The file is deleted from disk so its date cannot be read. It then sorts last in both
    // directions.
    FileSystem::removeItem(gone->path());
    auto& children = folder->subelements();
    // Reversing the children first shows that the result comes from the sort and not from the
    // creation order.
    std::reverse(children.begin(), children.end());

    sortEntities(children, SortOrderDateAscending);
    EXPECT_EQ(namesOf(folder), (Names { "inner", "first.txt", "second.txt", "third.txt", "gone.txt" }));
    sortEntities(children, SortOrderDateDescending);
    EXPECT_EQ(namesOf(folder), (Names { "inner", "third.txt", "second.txt", "first.txt", "gone.txt" }));
}

} // namespace
