#pragma once

// A thin owner of one SQLite connection through the C API. Every value reaches SQL as a bound
// parameter: statements are texts made from the model's own names only, and prepared
// statements are kept per text, so a statement run once per row is compiled once.
//
// One thread at a time per object: the connection takes no lock of its own.
//
// Errors are answered, never thrown: each call that can fail returns false or nullopt and
// leaves the message in lastError().

#include "platform/core/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class SQLiteDatabase {
public:
    // A kept statement for work that runs it once per row: its parameters are bound straight
    // from the caller's values, with no text lookup and no conversion per row. Texts are bound
    // without a copy, so they must stay put until run() returns. Every parameter is NULL when
    // the statement is handed out and again after each run() or failed bind, so a NULL need not
    // be bound. Valid while its database stays open; an invalid one (preparing failed) fails
    // every call.
    class Statement {
    public:
        bool isValid() const { return m_statement != nullptr; }
        // Indexes count from 1, as in SQL.
        bool bindNull(int index);
        bool bindInteger(int index, int64_t value);
        bool bindDouble(int index, double value);
        bool bindText(int index, std::string_view text);
        // Steps to the end (result rows are not read) and makes it ready for the next binds.
        bool run();

    private:
        friend class SQLiteDatabase;
        Statement(SQLiteDatabase* database, sqlite3_stmt* statement)
            : m_database(database)
            , m_statement(statement)
        {
        }
        bool bound(int rc);

        SQLiteDatabase* m_database { nullptr };
        sqlite3_stmt* m_statement { nullptr };
    };

    SQLiteDatabase() = default;
    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    enum class Creation { CreateWhenMissing, ExistingOnly };
    // Opens (creating when missing, unless asked not to) the database file. A file that is not
    // a database opens here and fails at its first statement.
    bool open(const std::string& path, Creation creation = Creation::CreateWhenMissing);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Runs statements without parameters or results (schema, pragmas).
    bool execute(const std::string& sql);

    using Row = std::vector<Value>;
    // Runs one statement with bound parameters; `onRow` sees each result row (columns in
    // order; integers, reals, texts, null). Answers false on any error.
    bool run(const std::string& sql, const std::vector<Value>& parameters = {},
        const std::function<void(const Row&)>& onRow = {});
    // The statement of `sql`, prepared on first use and kept with the others.
    Statement statement(const std::string& sql);
    // The first column of the first row, or nullopt (error or no row).
    std::optional<Value> scalar(const std::string& sql, const std::vector<Value>& parameters = {});

    // One transaction that takes the write lock at once, so it cannot fail half-way for a
    // lock held by another connection.
    bool begin();
    bool commit();
    void rollback();

    // In WAL mode: `observer` hears, on the writing thread after each commit, how many pages
    // the log holds, and answers whether this connection copies them back into the database
    // file at once (a passive checkpoint). It replaces SQLite's automatic checkpoints; an
    // empty observer brings them back.
    void setWALObserver(std::function<bool(int pages)> observer);
    // A passive checkpoint: copies what it can of the log back without waiting for any other
    // connection. False when another connection's work kept it from finishing.
    bool checkpoint();

    const std::string& lastError() const { return m_lastError; }

    // A list as one text parameter for "IN (SELECT value FROM json_each(?))", so a list of any
    // length is one bound value and the statement's text stays the same: texts keep their
    // bytes, booleans are 0 and 1, numbers that JSON cannot spell and other kinds are null.
    static std::string jsonArray(const std::vector<Value>& values);

    // An identifier quoted for SQL (names come from the model, the quoting keeps any name a
    // name).
    static std::string quoted(const std::string& identifier);

private:
    sqlite3_stmt* prepared(const std::string& sql);
    bool fail(const std::string& what);

    static int walCommitted(void* database, sqlite3* db, const char* name, int pages);

    sqlite3* m_db { nullptr };
    std::function<bool(int pages)> m_walObserver;
    std::map<std::string, sqlite3_stmt*> m_statements;
    std::string m_lastError;
};
