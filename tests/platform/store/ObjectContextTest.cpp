/*
 * Tests ObjectContext, an object store kept in an SQLite file, using a small library model. Each
 * test opens a context on a file in a fresh temporary folder and inserts and links ManagedObject
 * records. Results are checked in the same context, or by opening the file again, which shows what
 * save actually wrote. Fetches must combine rows in the file with unsaved inserts, updates and
 * deletes, and predicates must give the same answers before and after saving. Other cases cover
 * observation, key allocation, batch inserts, batched change notices, failed saves, model versions
 * and files that are not stores.
 */
#include "platform/store/ObjectContext.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <set>

namespace {

// A small model with every kind of link: shelves hold books (one-to-many), books carry tags
// (many-to-many), and a book's notes are of two kinds sharing one table.
std::shared_ptr<ObjectModel> libraryModel(int version = 1, bool withRating = false)
{
    // The version is tied to the file. A later test opens an older file with version 2 and has it
    // upgraded, and reopening that file with version 1 is refused.
    auto model = std::make_shared<ObjectModel>(version);
    // Each relationship entry gives its name, target entity and the inverse's name on the target.
    // In this model its flag is true on the to-many ends and false on the to-one ends.
    model->addEntity({ "Shelf", "", { { "name", AttributeType::String } }, { { "books", "Book", "shelf", true } } });
    EntityDescription book { "Book", "",
        { { "title", AttributeType::String, {}, true }, { "pages", AttributeType::Integer, int64_t(0) },
            { "price", AttributeType::Double }, { "isRead", AttributeType::Boolean, false } },
        { { "shelf", "Shelf", "books", false }, { "tags", "Tag", "books", true }, { "notes", "Note", "book", true } } };
    if (withRating)
        book.attributes.push_back({ "rating", AttributeType::Integer, int64_t(3) });
    model->addEntity(book);
    model->addEntity({ "Tag", "", { { "name", AttributeType::String } }, { { "books", "Book", "tags", true } } });
    model->addEntity({ "Note", "", { { "text", AttributeType::String } }, { { "book", "Book", "notes", false } } });
    // MarginNote names Note as its parent, so it has text and the book link as well as its own
    // page, and a fetch of Note returns it as a MarginNote.
    model->addEntity({ "MarginNote", "Note", { { "page", AttributeType::Integer } }, {} });
    return model;
}

class ObjectContextTest : public ::testing::Test {
protected:
    std::string storePath() const { return m_folder.filePath("store.sqlite").toStdString(); }
    // Each call opens a new context on the same file, so a second open made while another context
    // lives sees only what was saved.
    std::shared_ptr<ObjectContext> openStore(std::shared_ptr<ObjectModel> model = libraryModel())
    {
        std::string error;
        auto context = ObjectContext::open(storePath(), model, &error);
        // EXPECT is used because ASSERT cannot be used in a function that returns a value. Callers
        // get null when the open fails.
        EXPECT_TRUE(context) << error;
        return context;
    }
    static std::vector<std::string> titles(const std::vector<std::shared_ptr<ManagedObject>>& books)
    {
        std::vector<std::string> result;
        for (auto& book : books)
            result.push_back(book->stringForKey("title"));
        return result;
    }

    QTemporaryDir m_folder;
};

TEST_F(ObjectContextTest, savedRecordsComeBackWithTheirValuesAndTheKeysTheyGotAtInsert)
{
    ObjectID id;
    {
        auto context = openStore();
        auto book = context->insertNewObject("Book");
        // The identifier and its key exist from insert onward, before any save.
        id = book->objectID();
        EXPECT_EQ(book->integerForKey("pages"), 0) << "defaults apply at insert";
        // Values with SQL's own quoting characters stay values.
        book->setValueForKey("title", std::string("Bobby'); DROP TABLE \"Book\";--"));
        book->setValueForKey("pages", 412);
        book->setValueForKey("price", 9.5);
        book->setValueForKey("isRead", true);
        ASSERT_TRUE(context->save());
        EXPECT_FALSE(context->hasChanges());
        EXPECT_EQ(book->objectID(), id) << "saving keeps the identifier";
    }
    auto context = openStore();
    auto book = context->objectWithID(id);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->stringForKey("title"), "Bobby'); DROP TABLE \"Book\";--");
    EXPECT_EQ(book->integerForKey("pages"), 412);
    EXPECT_DOUBLE_EQ(book->doubleForKey("price"), 9.5);
    EXPECT_EQ(book->valueForKey("isRead"), Value(true));
    // The URI path is "/<entity>/p<key>", and the full form puts the qvstore scheme and the
    // store's identifier in front of it.
    EXPECT_EQ(id.uriPath(), "/Book/p" + std::to_string(id.key));
    EXPECT_EQ(id.uriRepresentation(), "qvstore://" + context->storeIdentifier() + id.uriPath());

    // Nothing else holds the model: the record keeps what it needs to read its values.
    context.reset();
    EXPECT_EQ(book->integerForKey("pages"), 412) << "a record read after its store closed";
    EXPECT_EQ(book->valueForKey("isRead"), Value(true));
}

TEST_F(ObjectContextTest, oneLiveObjectPerRow)
{
    auto context = openStore();
    auto book = context->insertNewObject("Book");
    book->setValueForKey("title", std::string("Dune"));
    ASSERT_TRUE(context->save());
    // Both fetches return the very pointer already held as book rather than a new object for the
    // saved row.
    auto first = context->fetch<ManagedObject>({ "Book", Predicate::equals("title", "Dune") });
    auto second = context->fetch<ManagedObject>({ "Book" });
    ASSERT_EQ(first->size(), 1u);
    ASSERT_EQ(second->size(), 1u);
    EXPECT_EQ(first->front(), book);
    EXPECT_EQ(second->front(), book);
}

TEST_F(ObjectContextTest, fetchesMergeUnsavedChangesIntoWhatTheFileSays)
{
    auto context = openStore();
    for (auto [title, pages] : std::vector<std::pair<std::string, int>> { { "a", 10 }, { "b", 20 }, { "c", 30 } }) {
        auto book = context->insertNewObject("Book");
        book->setValueForKey("title", title);
        book->setValueForKey("pages", pages);
    }
    auto matching = [&](const Predicate& predicate) {
        // Every fetch here sorts by title, so the expected lists are in title order.
        return titles(*context->executeFetchRequest({ "Book", predicate, { { "title" } } }));
    };
    using Titles = std::vector<std::string>;
    EXPECT_EQ(matching(Predicate::equals("pages", 20)), Titles { "b" }) << "inserted, unsaved";
    ASSERT_TRUE(context->save());
    auto books = *context->executeFetchRequest({ "Book", {}, { { "title" } } });
    // Sorted by title, the books are a, b and c. a is set to 20, b to 21, and c is deleted, all
    // without saving.
    books[0]->setValueForKey("pages", 20);
    books[1]->setValueForKey("pages", 21);
    context->deleteObject(books[2]);
    // The file still says a has 10 pages and b has 20, but the fetch judges the values in memory,
    // so only a matches.
    EXPECT_EQ(matching(Predicate::equals("pages", 20)), Titles { "a" }) << "updated records are judged as they are now";
    EXPECT_EQ(matching(Predicate()), (Titles { "a", "b" })) << "deleted records are gone";
    ASSERT_TRUE(context->save());
    EXPECT_EQ(matching(Predicate::equals("pages", 20) || Predicate::equals("pages", 21)), (Titles { "a", "b" }));
}

TEST_F(ObjectContextTest, predicatesReadTheSameInSQLAndInMemory)
{
    auto context = openStore();
    std::vector<std::shared_ptr<ManagedObject>> books;
    for (int i = 0; i < 4; ++i) {
        auto book = context->insertNewObject("Book");
        book->setValueForKey("title", "t" + std::to_string(i));
        book->setValueForKey("isRead", i % 2 == 1);
        books.push_back(book);
    }
    // Clearing t3's title makes titles() yield "" for it, and "" sorts first in the expected
    // lists.
    books[3]->setValueForKey("title", Value());
    auto shelf = context->insertNewObject("Shelf");
    // t0 goes on the shelf and t1 gets a note, while t2 and the untitled book stay unlinked.
    shelf->addObjectForKey("books", books[0]);
    auto note = context->insertNewObject("Note");
    note->setObjectForKey("book", books[1]);

    // A list far longer than SQLite's limit on terms or parameters, as one bound value.
    std::vector<Value> many;
    for (int i = 0; i < 5000; ++i)
        many.emplace_back("x" + std::to_string(i));
    many.emplace_back("t2");
    many.emplace_back("t0");

    struct Case {
        const char* name;
        Predicate predicate;
        std::vector<std::string> expected;
    };
    std::vector<Case> cases {
        { "boolean", Predicate::equals("isRead", true), { "", "t1" } },
        { "boolean against an integer", Predicate::equals("isRead", 0), { "t0", "t2" } },
        { "unset", Predicate::equals("title", Value()), { "" } },
        { "long list", Predicate::in("title", many), { "t0", "t2" } },
        { "to-one", Predicate::relatedTo("shelf", shelf), { "t0" } },
        { "no members", Predicate::countOf("notes", Predicate::Comparison::Equal, 0), { "", "t0", "t2" } },
        { "some members", Predicate::countOf("notes", Predicate::Comparison::Greater, 0), { "t1" } },
        { "and", Predicate::equals("isRead", false) && Predicate::countOf("notes", Predicate::Comparison::Equal, 0), { "t0", "t2" } },
    };
    // The same cases run twice, first over unsaved inserts only and then against the saved file,
    // so evaluation in memory and in SQL must agree.
    for (bool saved : { false, true }) {
        if (saved) {
            ASSERT_TRUE(context->save());
        }
        for (auto& c : cases) {
            auto found = context->executeFetchRequest({ "Book", c.predicate, { { "title" } } });
            ASSERT_TRUE(found) << c.name;
            EXPECT_EQ(titles(*found), c.expected) << c.name << (saved ? " (saved)" : " (unsaved)");
        }
    }
    // A new unsaved note changes a saved book's count: the fetch sees it.
    auto another = context->insertNewObject("MarginNote");
    // The margin note counts under notes because MarginNote takes Note's book link.
    another->setObjectForKey("book", books[0]);
    auto found = context->executeFetchRequest({ "Book", Predicate::countOf("notes", Predicate::Comparison::Greater, 0), { { "title" } } });
    EXPECT_EQ(titles(*found), (std::vector<std::string> { "t0", "t1" }));
    // An unknown key or entity gives a null result rather than an empty list, so a caller can tell
    // an error from no match.
    EXPECT_FALSE(context->executeFetchRequest({ "Book", Predicate::equals("colour", 1) })) << "unknown key";
    EXPECT_FALSE(context->executeFetchRequest({ "Magazine" })) << "unknown entity";
}

TEST_F(ObjectContextTest, bothEndsOfARelationshipAgreeBeforeAndAfterSaving)
{
    ObjectID shelfID, bookID;
    {
        auto context = openStore();
        auto shelf = context->insertNewObject("Shelf");
        auto book = context->insertNewObject("Book");
        auto tag = context->insertNewObject("Tag");
        shelfID = shelf->objectID();
        bookID = book->objectID();
        // Setting the to-one end fills the inverse to-many list at once, before any save. Adding
        // through the tag's books fills the book's tags in the same way.
        book->setObjectForKey("shelf", shelf);
        EXPECT_EQ(shelf->objectsForKey("books"), std::vector<std::shared_ptr<ManagedObject>> { book });
        tag->addObjectForKey("books", book);
        EXPECT_EQ(book->objectsForKey("tags"), std::vector<std::shared_ptr<ManagedObject>> { tag });
        auto margin = context->insertNewObject("MarginNote");
        margin->setValueForKey("page", 7);
        book->addObjectForKey("notes", margin);
        ASSERT_TRUE(context->save());
    }
    auto context = openStore();
    auto book = context->objectWithID(bookID);
    ASSERT_TRUE(book);
    // Both lookups return the same live object for the shelf's row, so comparing pointers is
    // enough.
    EXPECT_EQ(book->objectForKey("shelf"), context->objectWithID(shelfID));
    ASSERT_EQ(book->objectsForKey("tags").size(), 1u);
    auto notes = book->objectsForKey("notes");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->entityName(), "MarginNote") << "a family member comes back as its own entity";
    EXPECT_EQ(notes[0]->integerForKey("page"), 7);

    // Deleting the book unlinks it everywhere, in memory and in the file.
    auto shelf = context->objectWithID(shelfID);
    auto tag = book->objectsForKey("tags")[0];
    context->deleteObject(book);
    EXPECT_TRUE(shelf->objectsForKey("books").empty());
    EXPECT_TRUE(tag->objectsForKey("books").empty());
    EXPECT_FALSE(notes[0]->objectForKey("book"));
    ASSERT_TRUE(context->save());
    EXPECT_FALSE(context->objectWithID(bookID));
    // Only the margin note exists, and it is still there after the delete: notes are unlinked, not
    // removed with their book.
    EXPECT_EQ(context->fetch<ManagedObject>({ "Note" })->size(), 1u) << "members stay, unlinked";
}

TEST_F(ObjectContextTest, observersHearOnlyTheirKeyAndOnlyRealChanges)
{
    auto context = openStore();
    auto shelf = context->insertNewObject("Shelf");
    auto book = context->insertNewObject("Book");
    std::vector<std::string> heard;
    // observeKey returns a token, and the observation lasts only while the token is held.
    auto pages = book->observeKey("pages", [&](ManagedObject&, const std::string& key) { heard.push_back("book." + key); });
    auto books = shelf->observeKey("books", [&](ManagedObject&, const std::string& key) { heard.push_back("shelf." + key); });
    int contextChanges = 0;
    auto changes = context->observeChanges([&] { ++contextChanges; });

    book->setValueForKey("pages", 5);
    book->setValueForKey("pages", 5);
    book->setValueForKey("title", std::string("x"));
    book->setObjectForKey("shelf", shelf);
    // The second set to 5 is no change, and title has no observer. Linking the shelf changes the
    // shelf's books, so the shelf's observer hears it.
    EXPECT_EQ(heard, (std::vector<std::string> { "book.pages", "shelf.books" }));
    // The context heard three changes: pages set to 5, the title, and the shelf link. The repeated
    // 5 did not count.
    EXPECT_EQ(contextChanges, 3);
    pages.reset();
    book->setValueForKey("pages", 6);
    EXPECT_EQ(heard.size(), 2u) << "a dropped token ends the observation";
}

TEST_F(ObjectContextTest, recordsInsertedTogetherGetFreshKeysTheirOwnValuesAndOneNotice)
{
    ObjectID single;
    std::set<int64_t> keys;
    {
        auto context = openStore();
        single = context->insertNewObject("Book")->objectID();
        int notices = 0;
        auto changes = context->observeChanges([&] { ++notices; });
        // More than one block of reserved keys.
        auto books = context->insertNewObjects("Book", 300,
            { { "title", std::string("same") }, { "pages", 7.6 }, { "isRead", int64_t(1) }, { "noSuchKey", 1 } });
        // The initial values take each attribute's type: 7.6 for pages reads as 8, the integer 1
        // for isRead reads as true, and the unknown key does not stop the insert.
        ASSERT_EQ(books.size(), 300u);
        EXPECT_EQ(notices, 1) << "one notice for the whole batch";
        for (auto& book : books) {
            // Every key in the batch is above the key of the single insert made before it.
            EXPECT_GT(book->objectID().key, single.key);
            keys.insert(book->objectID().key);
        }
        EXPECT_EQ(keys.size(), books.size()) << "every record has a key of its own";
        EXPECT_EQ(books[0]->integerForKey("pages"), 8) << "values take the attribute's type";
        EXPECT_EQ(books[0]->valueForKey("isRead"), Value(true));
        EXPECT_FALSE(books[0]->hasValueForKey("price"));
        books[1]->setValueForKey("title", std::string("other"));
        EXPECT_EQ(books[0]->stringForKey("title"), "same") << "records share no values";

        // The initial values may name an inherited attribute (text from Note) as well as the
        // entity's own one (page).
        auto notes = context->insertNewObjects("MarginNote", 2, { { "text", std::string("inherited") }, { "page", 3 } });
        ASSERT_EQ(notes.size(), 2u);
        // An unknown entity, or a count of 0, gives an empty vector.
        EXPECT_TRUE(context->insertNewObjects("NoSuchEntity", 3).empty());
        EXPECT_TRUE(context->insertNewObjects("Book", 0).empty());
        ASSERT_TRUE(context->save());
    }
    auto context = openStore();
    // 299 books match because books[1] was renamed "other" before the save, and the single insert
    // has no title.
    EXPECT_EQ(context->fetch<ManagedObject>({ "Book", Predicate::equals("title", "same") })->size(), 299u);
    auto notes = *context->fetch<ManagedObject>({ "Note" });
    ASSERT_EQ(notes.size(), 2u);
    for (auto& note : notes) {
        EXPECT_EQ(note->entityName(), "MarginNote");
        EXPECT_EQ(note->stringForKey("text"), "inherited");
        EXPECT_EQ(note->integerForKey("page"), 3);
    }
    // The reopened context hands out a key above every key of the batch.
    EXPECT_GT(context->insertNewObject("Book")->objectID().key, *keys.rbegin()) << "a key is never handed out twice";
}

TEST_F(ObjectContextTest, aRowNeverTakesTheValuesOfTheRowWrittenBeforeIt)
{
    auto context = openStore();
    // What the file says, through a connection of its own.
    auto inFile = [&](const std::shared_ptr<ManagedObject>& record, const std::string& key) {
        auto reader = openStore();
        auto row = reader->objectWithID(record->objectID());
        return row ? row->valueForKey(key) : Value(std::string("no row"));
    };
    // Only the first of the two books gets values and a shelf. The second must be saved with
    // nothing set, not with values from the row written before it.
    auto books = context->insertNewObjects("Book", 2);
    books[0]->setValueForKey("price", 9.5);
    books[0]->setValueForKey("title", std::string("priced"));
    books[0]->setObjectForKey("shelf", context->insertNewObject("Shelf"));
    ASSERT_TRUE(context->save());
    EXPECT_EQ(inFile(books[1], "price"), Value()) << "inserted after a row with a price";
    EXPECT_EQ(inFile(books[1], "title"), Value());
    EXPECT_FALSE(books[1]->objectForKey("shelf"));

    books[0]->setValueForKey("price", Value());
    // books[1] is changed before books[0], and only in pages. Its title, price and shelf must stay
    // unset in the file.
    books[1]->setValueForKey("pages", 4);
    books[0]->setValueForKey("pages", 3);
    ASSERT_TRUE(context->save());
    EXPECT_EQ(inFile(books[0], "price"), Value()) << "a value cleared is cleared in the file";
    EXPECT_EQ(inFile(books[1], "title"), Value()) << "updated after a row with a title";
    EXPECT_EQ(inFile(books[0], "title"), Value(std::string("priced")));
    EXPECT_EQ(inFile(books[1], "pages"), Value(int64_t(4)));
    auto reader = openStore();
    auto shelfless = reader->objectWithID(books[1]->objectID());
    ASSERT_TRUE(shelfless);
    EXPECT_FALSE(shelfless->objectForKey("shelf")) << "nor its links";
}

TEST_F(ObjectContextTest, aChangeBatchTellsTheContextObserversOnceAtItsEnd)
{
    auto context = openStore();
    auto book = context->insertNewObject("Book");
    int notices = 0;
    auto changes = context->observeChanges([&] { ++notices; });
    int pagesHeard = 0;
    auto pages = book->observeKey("pages", [&](ManagedObject&, const std::string&) { ++pagesHeard; });
    {
        ObjectContext::ChangeBatch outer(context);
        {
            ObjectContext::ChangeBatch inner(context);
            book->setValueForKey("pages", 1);
            context->insertNewObject("Tag");
        }
        EXPECT_EQ(notices, 0) << "an inner batch waits for the outer one";
        EXPECT_EQ(pagesHeard, 1) << "a record's key observers are told at once";
        book->setValueForKey("pages", 2);
    }
    EXPECT_EQ(notices, 1);
    {
        ObjectContext::ChangeBatch unchanged(context);
        book->setValueForKey("pages", 2);
    }
    EXPECT_EQ(notices, 1) << "a batch without changes says nothing";
    ObjectContext::ChangeBatch withoutStore(nullptr);
}

TEST_F(ObjectContextTest, aListOfValuesFindsExactlyTheRecordsWithThoseBytes)
{
    auto context = openStore();
    // The titles hold quotes, backslashes, control bytes, invalid UTF-8 and text shaped like JSON,
    // and each must match only itself. The last title is left out of the list that is searched
    // for.
    const std::vector<std::string> titles { "plain", "quote\"d", "back\\slash", "tab\tand\nline", "control \x01",
        "\xff\xfe not UTF-8", "é", "[\"json\"]", "left out" };
    for (size_t i = 0; i < titles.size(); ++i) {
        auto book = context->insertNewObject("Book");
        book->setValueForKey("title", titles[i]);
        book->setValueForKey("pages", int64_t(i));
    }
    ASSERT_TRUE(context->save());
    // The list holds every title but the last, plus one value no book has and a second copy of
    // titles[0]. Each matching book appears once.
    std::vector<Value> wanted(titles.begin(), titles.end() - 1);
    wanted.emplace_back(std::string("not there"));
    wanted.emplace_back(titles[0]);
    // The fetch sorts by pages, and each book's pages equal its title's index.
    auto found = *context->executeFetchRequest({ "Book", Predicate::in("title", wanted), { { "pages" } } });
    EXPECT_EQ(this->titles(found), std::vector<std::string>(titles.begin(), titles.end() - 1)) << "each once, in key order";
    // Unsaved changes are judged as they are now.
    found.front()->setValueForKey("title", std::string("renamed"));
    auto first = context->insertNewObject("Book");
    first->setValueForKey("title", titles.back());
    first->setValueForKey("pages", int64_t(100));
    found = *context->executeFetchRequest({ "Book", Predicate::in("title", { Value(titles[0]), Value(titles.back()) }), { { "pages" } } });
    // Both "left out" books match: the saved one with pages 8 and the new one with pages 100, in
    // that order. The renamed book does not.
    EXPECT_EQ(this->titles(found), (std::vector<std::string> { titles.back(), titles.back() }));
    ASSERT_TRUE(context->save());

    // Numbers compare by value whatever their kind; a boolean is 0 or 1.
    found = *context->executeFetchRequest({ "Book", Predicate::in("pages", { Value(true), Value(2.0), Value(int64_t(3)) }), { { "pages" } } });
    // pages 1, 2 and 3 match true, 2.0 and 3, which gives titles[1] to titles[3].
    EXPECT_EQ(this->titles(found), (std::vector<std::string> { titles[1], titles[2], titles[3] }));
}

TEST_F(ObjectContextTest, keysAreNeverHandedOutTwiceEvenWhenInsertsWereNotSaved)
{
    int64_t lost;
    {
        auto context = openStore();
        // The key is taken at insert, and the context closes without saving.
        lost = context->insertNewObject("Book")->objectID().key;
        // The process ends without saving.
    }
    auto context = openStore();
    auto book = context->insertNewObject("Book");
    // The reopened context still hands out a higher key, although the earlier insert was never
    // saved.
    EXPECT_GT(book->objectID().key, lost);
    auto note = context->insertNewObject("MarginNote");
    // MarginNote, an entity with a parent, also gets a nonzero key at insert.
    EXPECT_NE(note->objectID().key, 0);
}

TEST_F(ObjectContextTest, aFailedSaveKeepsTheChanges)
{
    auto context = openStore();
    context->insertNewObject("Book")->setValueForKey("title", std::string("kept"));
    // Another writer holds the file's write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(storePath().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the file's write lock through a second SQLite connection, so the
    // context's save cannot write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::string error;
    EXPECT_FALSE(context->save(&error));
    EXPECT_FALSE(error.empty());
    // After the failure the changes are still pending, and the same save succeeds once the lock is
    // released.
    EXPECT_TRUE(context->hasChanges());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(context->save());
    EXPECT_EQ(titles(*context->executeFetchRequest({ "Book" })), std::vector<std::string> { "kept" });
}

TEST_F(ObjectContextTest, anOlderStoreIsBroughtUpToDateAndANewerOneRefused)
{
    {
        auto context = openStore(libraryModel(1));
        context->insertNewObject("Book");
        ASSERT_TRUE(context->save());
    }
    {
        // Version 2 adds rating with a default of 3. The book saved under version 1 reads 3 once
        // the file is upgraded.
        auto context = openStore(libraryModel(2, true));
        auto books = *context->executeFetchRequest({ "Book" });
        ASSERT_EQ(books.size(), 1u);
        EXPECT_EQ(books[0]->integerForKey("rating"), 3) << "rows written before the attribute take its default";
    }
    std::string error;
    // The file is now at version 2, so opening it with version 1 fails with a message that
    // mentions "newer".
    EXPECT_FALSE(ObjectContext::open(storePath(), libraryModel(1), &error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

TEST_F(ObjectContextTest, filesThatAreNoStoreDoNotOpen)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    std::vector<Case> cases {
        { "garbage", [](const std::string& path) { std::ofstream(path) << std::string(5000, 'x'); } },
        { "another program's database",
            [](const std::string& path) {
                sqlite3* db = nullptr;
                sqlite3_open(path.c_str(), &db);
                sqlite3_exec(db, "CREATE TABLE accounts (name TEXT)", nullptr, nullptr, nullptr);
                sqlite3_close(db);
            } },
    };
    for (auto& c : cases) {
        // The file from the previous case is removed, so each case starts from its own file.
        std::remove(storePath().c_str());
        c.make(storePath());
        std::string error;
        EXPECT_FALSE(ObjectContext::open(storePath(), libraryModel(), &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(ObjectModelTest, unsoundModelsAreRefused)
{
    ObjectModel model(1);
    // A's link b names "a" as its inverse on B, but B declares no such relationship, so validate
    // returns a non-empty message.
    model.addEntity({ "A", "", {}, { { "b", "B", "a", false } } });
    model.addEntity({ "B", "", {}, {} });
    EXPECT_NE(model.validate(), "");
}

}
