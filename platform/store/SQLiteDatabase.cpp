/*
 * Wraps one SQLite connection. run(), scalar() and statement() all get their statements from
 * prepared(), which compiles each SQL text once, keeps it in m_statements, and resets it before
 * handing it out again. Errors are stored in m_lastError through fail(), which reads the
 * connection's current message. close() finalizes every kept statement and removes the commit hook
 * before closing the connection, and open() calls close() first, so a reopened object starts with
 * no statements and no observer.
 */
#include "platform/store/SQLiteDatabase.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>

namespace {

// How long a statement waits for a lock held by another connection to the same file before
// it gives up; the store has one connection, so this only covers an outside reader.
constexpr int busyTimeoutMs = 250;

// SQLite's default log length for its automatic checkpoints.
constexpr int automaticCheckpointPages = 1000;

}

SQLiteDatabase::~SQLiteDatabase()
{
    close();
}

bool SQLiteDatabase::open(const std::string& path, Creation creation)
{
    // Kept statements belong to the old connection, so they are released before a new one is
    // opened.
    close();
    // A connection is used by one thread at a time (the store's is the main thread's), so it
    // takes no lock of its own on every call.
    int rc = sqlite3_open_v2(path.c_str(), &m_db,
        SQLITE_OPEN_READWRITE | (creation == Creation::CreateWhenMissing ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOFOLLOW
            | SQLITE_OPEN_NOMUTEX,
        nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 usually returns a handle even when it fails, and that handle carries the
        // more specific message. Without a handle there is only the generic text for the code.
        // close() then releases whatever handle was returned.
        m_lastError = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        close();
        return false;
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    return true;
}

void SQLiteDatabase::close()
{
    // sqlite3_close refuses to close a connection that still has unfinalized statements, so the
    // statements go first.
    for (auto& [sql, statement] : m_statements)
        sqlite3_finalize(statement);
    m_statements.clear();
    if (m_db) {
        sqlite3_wal_hook(m_db, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    m_db = nullptr;
    // With the observer cleared, a later open() starts with SQLite's automatic checkpoints.
    m_walObserver = nullptr;
}

// SQLite calls this after each commit in WAL mode. `database` is the `this` given to
// sqlite3_wal_hook, and `pages` is the log's current length. Returning anything but SQLITE_OK
// would make the committing statement report an error.
int SQLiteDatabase::walCommitted(void* database, sqlite3* db, const char* name, int pages)
{
    auto* self = static_cast<SQLiteDatabase*>(database);
    if (self->m_walObserver && self->m_walObserver(pages))
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

void SQLiteDatabase::setWALObserver(std::function<bool(int pages)> observer)
{
    // Without a connection the observer is not kept, so a call made before open() has no effect.
    if (!m_db)
        return;
    m_walObserver = std::move(observer);
    if (m_walObserver)
        sqlite3_wal_hook(m_db, &SQLiteDatabase::walCommitted, this);
    else
        sqlite3_wal_autocheckpoint(m_db, automaticCheckpointPages);
}

bool SQLiteDatabase::checkpoint()
{
    if (!m_db)
        return fail("checkpoint");
    int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // fail() always returns false, so the message is recorded only when the checkpoint fails.
    return rc == SQLITE_OK || fail("checkpoint");
}

bool SQLiteDatabase::fail(const std::string& what)
{
    m_lastError = what + ": " + (m_db ? sqlite3_errmsg(m_db) : "not open");
    return false;
}

bool SQLiteDatabase::execute(const std::string& sql)
{
    if (!m_db)
        return fail("execute");
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is allocated by SQLite and must be freed with sqlite3_free, which does
        // nothing for a null pointer.
        m_lastError = message ? message : "execute failed";
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Expects an open connection, which every caller checks first. There is one handle per exact text,
// so a Statement and run() with the same text share it, and each call resets the other's bindings.
// A failed prepare is not kept, so the next call tries again.
sqlite3_stmt* SQLiteDatabase::prepared(const std::string& sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) {
        // Resetting and clearing gives a reused statement the same state as a fresh one: not
        // stepped, with every parameter NULL.
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        fail("prepare");
        return nullptr;
    }
    m_statements.emplace(sql, statement);
    return statement;
}

bool SQLiteDatabase::run(const std::string& sql, const std::vector<Value>& parameters,
    const std::function<void(const Row&)>& onRow)
{
    if (!m_db)
        return fail("run");
    sqlite3_stmt* statement = prepared(sql);
    if (!statement)
        return false;
    for (size_t i = 0; i < parameters.size(); ++i) {
        const Value& value = parameters[i];
        int index = int(i + 1);
        int rc = SQLITE_OK;
        switch (value.type()) {
        case Value::Type::Null:
            rc = sqlite3_bind_null(statement, index);
            break;
        case Value::Type::Bool:
        case Value::Type::Integer:
            // Bool takes the integer path through asInteger.
            rc = sqlite3_bind_int64(statement, index, *value.asInteger());
            break;
        case Value::Type::Real:
            rc = sqlite3_bind_double(statement, index, *value.asReal());
            break;
        case Value::Type::String: {
            const std::string& text = *value.asString();
            // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's vector need not outlive
            // the call. Statement::bindText does not copy.
            rc = sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        default:
            m_lastError = "run: a value of a kind the store does not keep";
            // A failed bind leaves the earlier bindings in place until the next prepared() clears
            // them.
            sqlite3_reset(statement);
            return false;
        }
        if (rc != SQLITE_OK) {
            sqlite3_reset(statement);
            return fail("bind");
        }
    }
    // One Row is reused for every result row. assign() resets each slot to a null Value, so NULL
    // columns, which match no case below, stay null.
    const int columns = sqlite3_column_count(statement);
    Row row;
    for (;;) {
        int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            bool result = fail("step");
            sqlite3_reset(statement);
            return result;
        }
        // Without onRow the statement is still stepped to the end, so any writes it makes take
        // effect.
        if (!onRow)
            continue;
        row.assign(size_t(columns), Value());
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                row[size_t(c)] = Value(int64_t(sqlite3_column_int64(statement, c)));
                break;
            case SQLITE_FLOAT:
                row[size_t(c)] = Value(sqlite3_column_double(statement, c));
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                // sqlite3_column_bytes is called after sqlite3_column_text so that it gives the
                // length of the text just fetched. Passing that length keeps embedded NUL bytes,
                // which is how blobs come out as strings.
                row[size_t(c)] = Value(std::string(text ? text : "", size_t(sqlite3_column_bytes(statement, c))));
                break;
            }
            default:
                break;
            }
        }
        onRow(row);
    }
    // Resetting after SQLITE_DONE ends the statement, so it no longer holds its read of the
    // database.
    sqlite3_reset(statement);
    return true;
}

SQLiteDatabase::Statement SQLiteDatabase::statement(const std::string& sql)
{
    if (!m_db) {
        fail("prepare");
        // The invalid Statement still points at this object, so its calls can record errors here.
        return { this, nullptr };
    }
    return { this, prepared(sql) };
}

bool SQLiteDatabase::Statement::bound(int rc)
{
    if (rc == SQLITE_OK)
        return true;
    // The message is read before the reset. Clearing restores the all-NULL parameters the header
    // promises after a failed bind.
    bool result = m_database->fail("bind");
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    return result;
}

bool SQLiteDatabase::Statement::bindNull(int index)
{
    return m_statement ? bound(sqlite3_bind_null(m_statement, index)) : m_database->fail("bind");
}

bool SQLiteDatabase::Statement::bindInteger(int index, int64_t value)
{
    return m_statement ? bound(sqlite3_bind_int64(m_statement, index, value)) : m_database->fail("bind");
}

bool SQLiteDatabase::Statement::bindDouble(int index, double value)
{
    return m_statement ? bound(sqlite3_bind_double(m_statement, index, value)) : m_database->fail("bind");
}

bool SQLiteDatabase::Statement::bindText(int index, std::string_view text)
{
    // SQLITE_STATIC binds the caller's bytes without copying them, so the text must stay unchanged
    // until run() returns.
    return m_statement ? bound(sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8))
                       : m_database->fail("bind");
}

bool SQLiteDatabase::Statement::run()
{
    if (!m_statement)
        return m_database->fail("step");
    int rc;
    while ((rc = sqlite3_step(m_statement)) == SQLITE_ROW) {
    }
    // The message is recorded before the reset, from the step that failed. Any result rows were
    // discarded by the loop above.
    bool done = rc == SQLITE_DONE || m_database->fail("step");
    sqlite3_reset(m_statement);
    // Unbinds the texts, which point into the caller's values.
    sqlite3_clear_bindings(m_statement);
    return done;
}

std::optional<Value> SQLiteDatabase::scalar(const std::string& sql, const std::vector<Value>& parameters)
{
    std::optional<Value> result;
    // Every row is still stepped through, but only the first column of the first row is kept. A
    // NULL there gives a null Value, not nullopt, while a zero-column result gives nullopt.
    if (!run(sql, parameters, [&](const Row& row) {
            if (!result && !row.empty())
                result = row.front();
        }))
        return std::nullopt;
    return result;
}

bool SQLiteDatabase::begin()
{
    // IMMEDIATE takes the write lock at the start, and waiting for it is bounded by the busy
    // timeout.
    return run("BEGIN IMMEDIATE");
}

bool SQLiteDatabase::commit()
{
    return run("COMMIT");
}

void SQLiteDatabase::rollback()
{
    // get_autocommit is nonzero when no transaction is open, so ROLLBACK runs only inside one. Its
    // result is ignored and not recorded.
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

std::string SQLiteDatabase::quoted(const std::string& identifier)
{
    // Each double quote is doubled inside the quotes, so a"b becomes "a""b".
    std::string result = "\"";
    for (char c : identifier) {
        if (c == '"')
            result += '"';
        result += c;
    }
    return result + "\"";
}

// Values are tested in order: string, bool, integer, then real. For example, {"a\"b", true, 3,
// NaN} becomes ["a\"b",1,3,null].
std::string SQLiteDatabase::jsonArray(const std::vector<Value>& values)
{
    std::string json = "[";
    for (auto& value : values) {
        // The array holds more than "[" only once a value has been written, which is how a comma
        // goes before every value but the first.
        if (json.size() > 1)
            json += ',';
        if (auto text = value.asString()) {
            json += '"';
            for (unsigned char c : *text) {
                if (c == '"' || c == '\\') {
                    json += '\\';
                    json += char(c);
                } else if (c < 0x20) {
                    static const char hex[] = "0123456789abcdef";
                    json += "\\u00";
                    json += hex[c >> 4];
                    json += hex[c & 15];
                } else {
                    json += char(c);
                }
            }
            json += '"';
        } else if (auto flag = value.isBool() ? value.asBool() : std::nullopt) {
            json += *flag ? '1' : '0';
        } else if (value.isInteger()) {
            json += std::to_string(*value.asInteger());
        } else if (auto real = value.asReal(); real && std::isfinite(*real)) {
            char digits[32];
            // std::to_chars writes the shortest text that reads back to the same double, which
            // fits easily in 32 bytes. Infinity and NaN never reach this point and become null.
            auto end = std::to_chars(digits, digits + sizeof digits, *real).ptr;
            json.append(digits, end);
        } else {
            json += "null";
        }
    }
    return json + "]";
}
