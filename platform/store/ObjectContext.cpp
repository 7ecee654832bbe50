/*
 * Maps the object model onto a SQLite file: each root entity and the entities below it share one
 * table with an id and an entity column, many-to-many links live in join tables, and two tables of
 * the store's own hold its identifier and each root's next free key. open checks the model,
 * migrates the file and builds every root's TableLayout, the column order and SQL that reads and
 * writes follow. Records come through a weak identity map keyed by root table and row key; pending
 * inserts, updates, deletes and link changes stay in memory, count in fetches and relationship
 * reads, and are written by save in one transaction.
 */
#include "platform/store/ObjectContext.h"

#include "platform/core/Log.h"

#include <QCollator>
#include <QUuid>

#include <algorithm>
#include <type_traits>
#include <variant>

namespace {

// Keys reserved in the file per round trip. Reserving writes the file once per block, so a
// burst of inserts costs one small transaction per this many records.
constexpr int64_t keyBlockSize = 256;

// Tables of the store's own beside the entity tables: the metadata table keeps the store
// identifier, the sequence table the next unreserved key of each root.
const char* const metadataTable = "qv_metadata";
const char* const sequenceTable = "qv_sequence";

// Booleans share INTEGER with integers; storedForm and bindRow write them as 0 or 1 and
// fillFromRow turns them back into bools.
std::string columnType(AttributeType type)
{
    switch (type) {
    case AttributeType::String:
        return "TEXT";
    case AttributeType::Double:
        return "REAL";
    case AttributeType::Integer:
    case AttributeType::Boolean:
        return "INTEGER";
    }
    return "";
}

// The names travel as one JSON array parameter that SQL expands with json_each, so a family of any
// size needs a single placeholder.
std::string jsonOfNames(const std::vector<std::string>& names)
{
    return SQLiteDatabase::jsonArray(std::vector<Value>(names.begin(), names.end()));
}

// Used for defaults written into existing rows, so a true default lands as 1, like any bound
// Boolean.
Value storedForm(const Value& value)
{
    if (value.isBool())
        return int64_t(*value.asBool() ? 1 : 0);
    return value;
}

// Null first, then numbers by value, then texts by their bytes.
int compareValues(const Value& a, const Value& b)
{
    // Example: null sorts before 3, 3 before 10, and 10 before "a"; numbers are compared as reals,
    // with 0 for any that gives none.
    auto rank = [](const Value& v) { return v.isNull() ? 0 : v.isString() ? 2 : 1; };
    if (rank(a) != rank(b))
        return rank(a) < rank(b) ? -1 : 1;
    if (a.isString())
        return a.asString()->compare(*b.asString()) < 0 ? -1 : (*a.asString() == *b.asString() ? 0 : 1);
    if (a.isNull())
        return 0;
    double x = a.asReal().value_or(0), y = b.asReal().value_or(0);
    return x < y ? -1 : (x > y ? 1 : 0);
}

}

// Each step runs only when the one before succeeded, and the first failure's reason is reported; a
// store that fails after the file opened is closed before nullptr is returned.
std::shared_ptr<ObjectContext> ObjectContext::open(const std::string& path, std::shared_ptr<const ObjectModel> model,
    std::string* error)
{
    std::string reason;
    std::shared_ptr<ObjectContext> context(new ObjectContext);
    context->m_model = std::move(model);
    if (!context->m_model) {
        reason = "no model";
    } else if (std::string invalid = context->m_model->validate(); !invalid.empty()) {
        reason = "invalid model: " + invalid;
    } else if (!context->m_db.open(path)) {
        reason = context->m_db.lastError();
    } else if (!context->prepareSchema(reason)) {
        context->m_db.close();
    }
    if (!reason.empty()) {
        if (error)
            *error = reason;
        return nullptr;
    }
    context->startCheckpoints(path);
    return context;
}

// Only a file that reports WAL journalling gets a checkpointer; the observer holds a raw pointer
// to the checkpointer that m_checkpointer owns, and the destructor stops it before closing the
// database.
void ObjectContext::startCheckpoints(const std::string& path)
{
    auto mode = m_db.scalar("PRAGMA journal_mode");
    if (!mode || !mode->asString() || *mode->asString() != "wal")
        return;
    m_checkpointer = WALCheckpointer::start(path);
    m_db.setWALObserver([checkpointer = m_checkpointer.get()](int pages) { return checkpointer->logGrew(pages); });
}

ObjectContext::~ObjectContext()
{
    // The worker's connection goes before the store's, whose close then makes the last
    // checkpoint itself.
    if (m_checkpointer)
        m_checkpointer->stop();
    m_db.close();
}

// The file is checked, switched to WAL and compared with the model version before anything is
// created: a newer file is refused untouched, an older or new one is migrated, and every root's
// layout is built last, so save can look layouts up with at().
bool ObjectContext::prepareSchema(std::string& error)
{
    // The first statements read the file's header: a file that is no database fails here.
    auto check = m_db.scalar("PRAGMA quick_check");
    if (!check || !check->asString() || *check->asString() != "ok") {
        error = check ? "the store file is damaged" : m_db.lastError();
        return false;
    }
    if (!m_db.execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;")) {
        error = m_db.lastError();
        return false;
    }
    auto version = m_db.scalar("PRAGMA user_version");
    if (!version || !version->asInteger()) {
        error = m_db.lastError();
        return false;
    }
    if (*version->asInteger() > m_model->version()) {
        error = "the store was written by a newer version (" + std::to_string(*version->asInteger()) + ")";
        return false;
    }
    if (*version->asInteger() < m_model->version() && !migrate(error))
        return false;
    // migrate inserts the identifier when it is absent, so a file already at the model's version
    // without one is refused.
    auto identifier = m_db.scalar(std::string("SELECT value FROM ") + metadataTable + " WHERE key = 'storeIdentifier'");
    if (!identifier || !identifier->asString()) {
        error = "the store has no identifier";
        return false;
    }
    m_storeIdentifier = *identifier->asString();
    for (auto* entity : m_model->entities()) {
        if (entity->parent.empty())
            layoutOf(entity->name);
    }
    return true;
}

// Brings the file up to the model in one transaction, adding the tables, columns, indexes and rows
// it lacks and dropping nothing. Any failing step rolls everything back and reports the database's
// last error.
bool ObjectContext::migrate(std::string& error)
{
    auto version = m_db.scalar("PRAGMA user_version");
    if (version && version->asInteger() == 0) {
        // A version-0 file is new and empty, or somebody else's database.
        auto tables = m_db.scalar("SELECT COUNT(*) FROM sqlite_master");
        // A count that does not read as an integer counts as non-empty, so only a file with no
        // schema objects at all is taken as new.
        if (!tables || tables->asInteger().value_or(1) != 0) {
            error = "the file is not an object store";
            return false;
        }
    }
    auto fail = [&] {
        error = m_db.lastError();
        m_db.rollback();
        return false;
    };
    if (!m_db.begin())
        return fail();
    if (!m_db.execute(std::string("CREATE TABLE IF NOT EXISTS ") + metadataTable + " (key TEXT PRIMARY KEY, value TEXT);"
            + "CREATE TABLE IF NOT EXISTS " + sequenceTable + " (name TEXT PRIMARY KEY, next INTEGER NOT NULL);"))
        return fail();
    // INSERT OR IGNORE keeps an existing identifier, so object IDs handed out before still match
    // this store.
    if (!m_db.run(std::string("INSERT OR IGNORE INTO ") + metadataTable + " (key, value) VALUES ('storeIdentifier', ?)",
            { QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() }))
        return fail();

    for (auto* root : m_model->entities()) {
        if (!root->parent.empty())
            continue;
        const std::string table = SQLiteDatabase::quoted(root->name);
        if (!m_db.execute("CREATE TABLE IF NOT EXISTS " + table + " (id INTEGER PRIMARY KEY, entity TEXT NOT NULL)"))
            return fail();
        // The table's current columns; each column is added once, and names shared by members of
        // one family become one column, as in layoutOf.
        std::set<std::string> existing;
        if (!m_db.run("SELECT name FROM pragma_table_info(?)", { root->name }, [&](const SQLiteDatabase::Row& row) {
                if (auto name = row[0].asString())
                    existing.insert(*name);
            }))
            return fail();
        for (auto& member : m_model->family(root->name)) {
            const EntityDescription* entity = m_model->entity(member);
            for (auto& attribute : entity->attributes) {
                const std::string column = SQLiteDatabase::quoted(attribute.name);
                // The first member to name a column adds it; the default backfill then covers rows
                // of that member and of the entities below it, the rows that carry the attribute.
                if (existing.insert(attribute.name).second) {
                    if (!m_db.execute("ALTER TABLE " + table + " ADD COLUMN " + column + " " + columnType(attribute.type)))
                        return fail();
                    // Rows written before the attribute existed take its default.
                    if (!attribute.defaultValue.isNull()
                        && !m_db.run("UPDATE " + table + " SET " + column + " = ? WHERE entity IN (SELECT value FROM json_each(?))",
                            { storedForm(attribute.defaultValue), jsonOfNames(m_model->family(member)) }))
                        return fail();
                }
                if (attribute.indexed
                    && !m_db.execute("CREATE INDEX IF NOT EXISTS " + SQLiteDatabase::quoted("index_" + root->name + "_" + attribute.name)
                        + " ON " + table + " (" + column + ")"))
                    return fail();
            }
            for (auto& relationship : entity->relationships) {
                if (relationship.toMany)
                    continue;
                const std::string column = SQLiteDatabase::quoted(relationship.name);
                // Every to-one gets an INTEGER column holding the target's row key and always an
                // index, since to-many reads and writeDelete search by it.
                if (existing.insert(relationship.name).second
                    && !m_db.execute("ALTER TABLE " + table + " ADD COLUMN " + column + " INTEGER"))
                    return fail();
                if (!m_db.execute("CREATE INDEX IF NOT EXISTS " + SQLiteDatabase::quoted("index_" + root->name + "_" + relationship.name)
                        + " ON " + table + " (" + column + ")"))
                    return fail();
            }
        }
        // Made only when absent: a new sequence starts after the largest id in the table, so a
        // table with ids 1 to 40 gives 41; an existing row keeps its value.
        if (!m_db.run(std::string("INSERT OR IGNORE INTO ") + sequenceTable + " (name, next) VALUES (?, (SELECT COALESCE(MAX(id), 0) + 1 FROM " + table + "))",
                { root->name }))
            return fail();
    }
    for (auto* entity : m_model->entities()) {
        for (auto& relationship : entity->relationships) {
            if (!m_model->isManyToMany(relationship))
                continue;
            // Each many-to-many relationship gets its join table; the primary key (a, b) serves
            // lookups by a, the extra index lookups by b, and IF NOT EXISTS passes over a table
            // already made.
            const std::string join = SQLiteDatabase::quoted(ObjectModel::joinTable(relationship));
            if (!m_db.execute("CREATE TABLE IF NOT EXISTS " + join + " (a INTEGER NOT NULL, b INTEGER NOT NULL, PRIMARY KEY (a, b)) WITHOUT ROWID;"
                    + "CREATE INDEX IF NOT EXISTS " + SQLiteDatabase::quoted("index_" + ObjectModel::joinTable(relationship) + "_b") + " ON " + join + " (b);"))
                return fail();
        }
    }
    // The version is a number of our own model; pragmas take no parameters.
    if (!m_db.execute("PRAGMA user_version = " + std::to_string(m_model->version())) || !m_db.commit())
        return fail();
    return true;
}

// Built once per root and cached; the column list starts with id and entity, then takes each
// family member's attributes and to-one names in family order, a repeated name keeping its first
// place.
const ObjectContext::TableLayout& ObjectContext::layoutOf(const std::string& root)
{
    auto it = m_layouts.find(root);
    if (it != m_layouts.end())
        return it->second;
    TableLayout layout;
    layout.root = root;
    layout.columns = { "id", "entity" };
    for (auto& member : m_model->family(root)) {
        const EntityDescription* entity = m_model->entity(member);
        for (auto& attribute : entity->attributes)
            layout.columns.push_back(attribute.name);
        for (auto& relationship : entity->relationships) {
            if (!relationship.toMany)
                layout.columns.push_back(relationship.name);
        }
    }
    for (size_t i = 0; i < layout.columns.size(); ++i)
        layout.index.emplace(layout.columns[i], i);
    // Names shared by two members of a family are one column.
    std::vector<std::string> unique;
    for (auto& column : layout.columns) {
        if (std::find(unique.begin(), unique.end(), column) == unique.end())
            unique.push_back(column);
    }
    layout.columns = unique;
    layout.index.clear();
    for (size_t i = 0; i < layout.columns.size(); ++i)
        layout.index.emplace(layout.columns[i], i);

    // The update sets every column after id and entity and binds id last. Example: columns id,
    // entity, title, count give SET title = ?, count = ? WHERE id = ?, three parameters with id at
    // 3, which is columns.size() - 1 as writeUpdate binds it.
    std::string columns, placeholders, assignments;
    for (size_t i = 0; i < layout.columns.size(); ++i) {
        const std::string column = SQLiteDatabase::quoted(layout.columns[i]);
        columns += (i ? ", " : "") + column;
        placeholders += i ? ", ?" : "?";
        if (i >= 2)
            assignments += (i > 2 ? ", " : "") + column + " = ?";
    }
    const std::string table = SQLiteDatabase::quoted(root);
    layout.insertSQL = "INSERT INTO " + table + " (" + columns + ") VALUES (" + placeholders + ")";
    layout.updateSQL = "UPDATE " + table + " SET " + assignments + " WHERE id = ?";
    // For each family member, one source per column from the third on, in column order, so bindRow
    // can bind by position; a column the member has neither as attribute nor as to-one keeps a
    // default-constructed ColumnSource.
    for (auto& member : m_model->family(root)) {
        const ObjectModel::Members* members = m_model->members(member);
        auto& sources = layout.sources[member];
        for (size_t i = 2; i < layout.columns.size(); ++i) {
            const std::string& column = layout.columns[i];
            ColumnSource source;
            if (auto slot = members->slotOf(column)) {
                source = { ColumnSource::Kind::Attribute, *slot };
            } else if (auto relationship = m_model->relationship(member, column); relationship && !relationship->toMany) {
                source = { ColumnSource::Kind::ToOne, 0, column };
            }
            sources.push_back(std::move(source));
        }
    }
    return m_layouts.emplace(root, std::move(layout)).first->second;
}

// Every column is qualified with t., the alias of the root table, so a json_each source placed
// before it through joinedAfter cannot clash with the row's own names.
std::string ObjectContext::selectColumns(const TableLayout& layout, const std::string& joinedAfter) const
{
    std::string columns;
    for (auto& column : layout.columns)
        columns += (columns.empty() ? "t." : ", t.") + SQLiteDatabase::quoted(column);
    return "SELECT " + columns + " FROM " + joinedAfter + SQLiteDatabase::quoted(layout.root) + " t";
}

// Hands out count consecutive keys, at least one, from the root's block in memory, reserving a new
// block in the file when too few are left. Example: with next 300, limit 512 and 300 wanted, 212
// remain, so a block of max(300, 256) = 300 is reserved from the file's next, say 512; the file
// then reads 812 and the call returns 512, covering 512 to 811.
int64_t ObjectContext::nextKeys(const std::string& root, size_t count)
{
    KeyBlock& block = m_keyBlocks[root];
    const int64_t wanted = int64_t(std::max<size_t>(count, 1));
    if (block.limit - block.next < wanted) {
        // Reserve the next block in the file, so no key handed out now can be handed out
        // again, whatever becomes of this process. What is left of the old block is skipped.
        const int64_t size = std::max(wanted, keyBlockSize);
        bool reserved = false;
        if (m_db.begin()) {
            auto next = m_db.scalar(std::string("SELECT next FROM ") + sequenceTable + " WHERE name = ?", { root });
            // Taking the higher of the file's next and the memory's next keeps keys given out from
            // memory after a failed reservation from being handed out twice.
            int64_t start = std::max(next ? next->asInteger().value_or(1) : 1, block.next);
            if (next && m_db.run(std::string("UPDATE ") + sequenceTable + " SET next = ? WHERE name = ?", { start + size, root })
                && m_db.commit()) {
                block = { start, start + size };
                reserved = true;
            } else {
                m_db.rollback();
            }
        }
        if (!reserved) {
            // The keys then go on from memory; the save records how far they went.
            logFormat("Object store: cannot reserve keys: %@", m_db.lastError());
            // A block still below 1 starts at 1.
            if (block.next < 1) block.next = 1;
            block.limit = block.next + wanted;
        }
    }
    const int64_t first = block.next;
    block.next += wanted;
    return first;
}

// The aliasing constructor shares ownership of the whole model while pointing at one entity's
// Members.
std::shared_ptr<const ObjectModel::Members> ObjectContext::membersOf(const std::string& entityName) const
{
    // Shares the model's ownership: the records may outlive the context.
    return { m_model, m_model->members(entityName) };
}

// Identity is per root table, not per entity, since a family shares one table and one sequence; a
// record of a child and one of its parent cannot share a key.
ObjectContext::RowKey ObjectContext::rowKey(const ManagedObject& object) const
{
    const EntityDescription* root = m_model->rootOf(object.entityName());
    return { root ? root->name : object.entityName(), object.objectID().key };
}

// Entries are weak, so a record nobody holds reads as absent here and is read from the file again.
std::shared_ptr<ManagedObject> ObjectContext::registeredObject(const RowKey& key) const
{
    auto it = m_registered.find(key);
    return it == m_registered.end() ? nullptr : it->second.lock();
}

std::vector<ManagedObject::StoredValue> ObjectContext::initialValues(const std::string& entityName,
    const std::vector<std::pair<std::string, Value>>& values) const
{
    const ObjectModel::Members& members = *m_model->members(entityName);
    std::vector<ManagedObject::StoredValue> initial(members.attributes.size());
    // Written by position; of two attributes of one name, the later default wins.
    for (size_t i = 0; i < members.attributes.size(); ++i)
        initial[members.slotOfAttribute[i]] = ManagedObject::storedValueOf(members.attributes[i]->defaultValue);
    // Caller values are converted as setValueForKey converts them; an unknown key is logged and
    // skipped, not an error.
    for (auto& [key, value] : values) {
        auto slot = members.slotOf(key);
        if (!slot) {
            logFormat("Object store: %@ has no attribute %@", entityName, key);
            continue;
        }
        initial[*slot] = ManagedObject::storedValueOf(ManagedObject::converted(members.attributes[*slot]->type, value));
    }
    return initial;
}

// Each record gets its own copy of the values; m_inserted holds it strongly until save or
// deleteObject, and the registry entry lets fetches and key lookups find it before it is in the
// file. Nothing is notified here: each caller notifies once.
std::shared_ptr<ManagedObject> ObjectContext::makeInsertedObject(const EntityDescription& entity, const std::string& root,
    int64_t key, const std::vector<ManagedObject::StoredValue>& values)
{
    std::shared_ptr<ManagedObject> object = entity.makeObject ? entity.makeObject() : std::make_shared<ManagedObject>();
    object->m_context = weak_from_this();
    object->m_entity = &entity;
    object->m_id = { entity.name, m_storeIdentifier, key };
    object->m_inserted = true;
    object->m_members = membersOf(entity.name);
    object->m_values = values;
    m_registered[{ root, key }] = object;
    m_inserted.push_back(object);
    return object;
}

std::shared_ptr<ManagedObject> ObjectContext::insertNewObject(const std::string& entityName)
{
    const EntityDescription* entity = m_model->entity(entityName);
    const EntityDescription* root = m_model->rootOf(entityName);
    if (!entity || !root) {
        logFormat("Object store: No entity %@", entityName);
        return nullptr;
    }
    auto object = makeInsertedObject(*entity, root->name, nextKeys(root->name, 1), initialValues(entityName, {}));
    notifyChangeObservers();
    return object;
}

// A batch shares one converted value list and takes consecutive keys from a single reservation: 3
// records with first key 41 get 41, 42 and 43, and observers hear once.
std::vector<std::shared_ptr<ManagedObject>> ObjectContext::insertNewObjects(const std::string& entityName, size_t count,
    const std::vector<std::pair<std::string, Value>>& values)
{
    const EntityDescription* entity = m_model->entity(entityName);
    const EntityDescription* root = m_model->rootOf(entityName);
    if (!entity || !root) {
        logFormat("Object store: No entity %@", entityName);
        return {};
    }
    // Checked after the entity lookup, so an unknown entity is logged even for a count of zero.
    if (count == 0)
        return {};
    const auto initial = initialValues(entityName, values);
    const int64_t first = nextKeys(root->name, count);
    std::vector<std::shared_ptr<ManagedObject>> objects;
    objects.reserve(count);
    m_inserted.reserve(m_inserted.size() + count);
    for (size_t i = 0; i < count; ++i)
        objects.push_back(makeInsertedObject(*entity, root->name, first + int64_t(i), initial));
    notifyChangeObservers();
    return objects;
}

// Each value is found through the layout's name index, so the columns of sibling entities in the
// shared table are passed over. INTEGER values of Boolean attributes become bools, NULL stays an
// empty slot, and a NULL to-one column leaves no link.
void ObjectContext::fillFromRow(ManagedObject& object, const TableLayout& layout, const SQLiteDatabase::Row& row)
{
    object.takeMembers(membersOf(object.entityName()));
    const ObjectModel::Members& members = *object.m_members;
    for (size_t i = 0; i < members.attributes.size(); ++i) {
        const AttributeDescription* attribute = members.attributes[i];
        const Value& stored = row[layout.index.at(attribute->name)];
        auto& slot = object.m_values[members.slotOfAttribute[i]];
        if (attribute->type == AttributeType::Boolean && !stored.isNull())
            slot = stored.asBool().value_or(false);
        else
            slot = ManagedObject::storedValueOf(stored);
    }
    for (auto* relationship : m_model->relationshipsOf(object.entityName())) {
        if (relationship->toMany)
            continue;
        const Value& stored = row[layout.index.at(relationship->name)];
        object.storeRelatedKey(relationship->name, stored.asInteger());
    }
}

// Column 0 is the id and column 1 the entity name, as selectColumns orders them; a row of an
// entity the model lacks is skipped. A registered record is returned as it is, so its unsaved
// values win over the row just read.
std::shared_ptr<ManagedObject> ObjectContext::objectFromRow(const TableLayout& layout, const SQLiteDatabase::Row& row)
{
    auto key = row[0].asInteger();
    auto entityName = row[1].asString();
    const EntityDescription* entity = entityName ? m_model->entity(*entityName) : nullptr;
    if (!key || !entity)
        return nullptr;
    RowKey rk { layout.root, *key };
    if (auto live = registeredObject(rk))
        return live;
    std::shared_ptr<ManagedObject> object = entity->makeObject ? entity->makeObject() : std::make_shared<ManagedObject>();
    object->m_context = weak_from_this();
    object->m_entity = entity;
    object->m_id = { entity->name, m_storeIdentifier, *key };
    fillFromRow(*object, layout, row);
    // The registry is swept of expired entries once it reaches m_registeredSweepAt, and the next
    // sweep is set at twice what survives, at least 1024: with 800 live entries left the next
    // sweep comes at 1600, with 300 at 1024.
    if (m_registered.size() >= m_registeredSweepAt) {
        std::erase_if(m_registered, [](auto& entry) { return entry.second.expired(); });
        m_registeredSweepAt = std::max<size_t>(1024, m_registered.size() * 2);
    }
    m_registered[rk] = object;
    return object;
}

// A registered record deleted but not yet saved reads as absent though its row still exists; a key
// with no row leaves found null.
std::shared_ptr<ManagedObject> ObjectContext::objectWithKey(const std::string& root, int64_t key)
{
    if (auto live = registeredObject({ root, key }))
        return live->m_deleted ? nullptr : live;
    const TableLayout& layout = layoutOf(root);
    std::shared_ptr<ManagedObject> found;
    m_db.run(selectColumns(layout) + " WHERE t.id = ?", { key }, [&](const SQLiteDatabase::Row& row) {
        found = objectFromRow(layout, row);
    });
    return found;
}

// An ID from another store is refused. The kind check lets an ID naming a parent entity find a
// record of a child, but not the other way round.
std::shared_ptr<ManagedObject> ObjectContext::objectWithID(const ObjectID& id)
{
    const EntityDescription* root = m_model->rootOf(id.entityName);
    if (!root || id.storeIdentifier != m_storeIdentifier)
        return nullptr;
    auto object = objectWithKey(root->name, id.key);
    return object && m_model->isKindOf(object->entityName(), id.entityName) ? object : nullptr;
}

// Updates are looked up by row key; m_updated holds only records already in the file.
bool ObjectContext::hasUnsavedChanges(const ManagedObject& object) const
{
    return object.m_inserted || object.m_deleted || m_updated.count(rowKey(object));
}

// SQL finds the saved rows of the entity's family that match, in id order; then deleted and
// repeated records are dropped, records with unsaved changes are judged again in memory, pending
// inserts and updates that match are added, and the sort descriptors are applied last. A predicate
// key the entity lacks, or a failing query, gives nullopt with the reason in error.
std::optional<std::vector<std::shared_ptr<ManagedObject>>> ObjectContext::executeFetchRequest(const FetchRequest& request,
    std::string* error)
{
    const EntityDescription* root = m_model->rootOf(request.entityName);
    if (!root || !m_model->entity(request.entityName)) {
        if (error)
            *error = "No entity " + request.entityName;
        return std::nullopt;
    }
    const TableLayout& layout = layoutOf(root->name);
    // A condition on other records' links reads stale in SQL while those records have unsaved
    // changes: then every row is judged in memory.
    const bool judgeInMemory = request.predicate.dependsOnOtherRecords() && hasChanges();
    std::vector<Value> parameters;
    std::string sql;
    const auto list = judgeInMemory ? std::nullopt : request.predicate.list();
    // A list is walked only when its key is an attribute of the entity; otherwise the predicate's
    // own SQL is used.
    const bool walkList = list && m_model->attribute(request.entityName, list->key);
    if (walkList) {
        // A condition of one list walks the list through the column's index, rather than first
        // copying it into a temporary index: thousands of values the store mostly lacks cost
        // a probe each. A value listed twice finds its rows twice; they are kept once below.
        parameters = { SQLiteDatabase::jsonArray(list->values), jsonOfNames(m_model->family(request.entityName)) };
        sql = selectColumns(layout, "json_each(?) j CROSS JOIN ") + " ON t." + SQLiteDatabase::quoted(list->key)
            + " = j.value WHERE t.entity IN (SELECT value FROM json_each(?))";
    } else {
        parameters = { jsonOfNames(m_model->family(request.entityName)) };
        sql = selectColumns(layout) + " WHERE t.entity IN (SELECT value FROM json_each(?))";
    }
    if (!judgeInMemory && !walkList) {
        // The predicate writes its SQL and appends its parameters after the family list already in
        // parameters; an empty condition means it named a key the entity lacks.
        std::string condition = request.predicate.sql(*m_model, request.entityName, parameters);
        if (condition.empty()) {
            if (error)
                *error = "the predicate names a key that " + request.entityName + " lacks";
            return std::nullopt;
        }
        sql += " AND " + condition;
    }
    // A fixed order by id, which the stable sort keeps for records that compare equal.
    sql += " ORDER BY t.id";

    std::vector<std::shared_ptr<ManagedObject>> rows;
    if (!m_db.run(sql, parameters, [&](const SQLiteDatabase::Row& row) {
            if (auto object = objectFromRow(layout, row))
                rows.push_back(std::move(object));
        })) {
        if (error)
            *error = m_db.lastError();
        return std::nullopt;
    }
    std::vector<std::shared_ptr<ManagedObject>> result;
    std::set<int64_t> seen;
    for (auto& object : rows) {
        if (object->m_deleted || seen.count(object->objectID().key))
            continue;
        // The saved row matched, but unsaved values may not; with judgeInMemory no SQL condition
        // ran, so every row is judged here.
        if ((judgeInMemory || hasUnsavedChanges(*object)) && !request.predicate.evaluate(*object))
            continue;
        seen.insert(object->objectID().key);
        result.push_back(object);
    }
    // Pending records whose saved row did not match, or that have no row yet, may match now; only
    // records of this entity or below, in this root table, not deleted and not yet taken, are
    // judged.
    auto consider = [&](const std::shared_ptr<ManagedObject>& object) {
        if (object->m_deleted || seen.count(object->objectID().key) || !m_model->isKindOf(object->entityName(), request.entityName)
            || rowKey(*object).root != root->name)
            return;
        if (request.predicate.evaluate(*object)) {
            seen.insert(object->objectID().key);
            result.push_back(object);
        }
    };
    // Copies: judging a record may read relationships, which may register more records.
    auto inserted = m_inserted;
    for (auto& object : inserted)
        consider(object);
    auto updated = m_updated;
    for (auto& [key, object] : updated)
        consider(object);
    sortObjects(result, request.sortDescriptors);
    return result;
}

// Sort values are read once per record into entries, compared descriptor by descriptor until one
// differs, and the objects are moved back in the new order; std::stable_sort keeps the incoming
// order for ties.
void ObjectContext::sortObjects(std::vector<std::shared_ptr<ManagedObject>>& objects, const std::vector<SortDescriptor>& sort) const
{
    if (sort.empty())
        return;
    // Each record's values, and the collation keys of its localized texts, are worked out once
    // rather than at every comparison: a list of thousands is compared hundreds of thousands
    // of times.
    struct Entry {
        std::shared_ptr<ManagedObject> object;
        std::vector<Value> values;
        std::vector<std::optional<QCollatorSortKey>> collationKeys;
    };
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<Entry> entries;
    entries.reserve(objects.size());
    for (auto& object : objects) {
        Entry entry { std::move(object), {}, {} };
        for (auto& descriptor : sort) {
            entry.values.push_back(entry.object->valueForKey(descriptor.key));
            const std::string* text = entry.values.back().asString();
            entry.collationKeys.push_back(descriptor.comparison == SortDescriptor::Comparison::LocalizedCaseInsensitive && text
                    ? std::optional(collator.sortKey(QString::fromStdString(*text)))
                    : std::nullopt);
        }
        entries.push_back(std::move(entry));
    }
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        for (size_t i = 0; i < sort.size(); ++i) {
            const auto& x = a.collationKeys[i];
            const auto& y = b.collationKeys[i];
            // Collation keys are compared only when both sides have one; if either value is not
            // text, such as null, both fall back to compareValues, which puts null before any
            // text.
            const int order = x && y ? x->compare(*y) : compareValues(a.values[i], b.values[i]);
            if (order != 0)
                return sort[i].ascending ? order < 0 : order > 0;
        }
        return false;
    });
    for (size_t i = 0; i < entries.size(); ++i)
        objects[i] = std::move(entries[i].object);
}

// The stored row key is looked up in the destination's root table, through the registry first.
std::shared_ptr<ManagedObject> ObjectContext::relatedObject(const ManagedObject& object, const RelationshipDescription& relationship)
{
    auto key = object.relatedKey(relationship.name);
    const EntityDescription* root = m_model->rootOf(relationship.destination);
    if (!key || !root)
        return nullptr;
    return objectWithKey(root->name, *key);
}

// A one-to-many is a fetch of destination records whose inverse to-one holds this key, so unsaved
// links on the members count. A many-to-many reads saved links from the join table in target-key
// order and then applies this owner's pending link changes.
std::vector<std::shared_ptr<ManagedObject>> ObjectContext::relatedObjects(const ManagedObject& object,
    const RelationshipDescription& relationship)
{
    if (!m_model->isManyToMany(relationship)) {
        FetchRequest request { relationship.destination, Predicate::relatedToKey(relationship.inverse, object.objectID().key), {} };
        return executeFetchRequest(request).value_or(std::vector<std::shared_ptr<ManagedObject>> {});
    }
    const std::string table = ObjectModel::joinTable(relationship);
    const std::string owner = ObjectModel::joinOwnerColumn(relationship);
    const std::string target = ObjectModel::joinTargetColumn(relationship);
    std::vector<int64_t> keys;
    m_db.run("SELECT " + target + " FROM " + SQLiteDatabase::quoted(table) + " WHERE " + owner + " = ? ORDER BY " + target,
        { object.objectID().key }, [&](const SQLiteDatabase::Row& row) {
            if (auto key = row[0].asInteger())
                keys.push_back(*key);
        });
    for (auto& [link, linked] : m_joinChanges) {
        auto& [linkTable, a, b] = link;
        if (linkTable != table || (owner == "a" ? a : b) != object.objectID().key)
            continue;
        int64_t member = owner == "a" ? b : a;
        // A pending change first removes the member and appends it again when linked, so newly
        // linked members follow the saved ones and an unlinked one disappears even when its link
        // is saved.
        std::erase(keys, member);
        if (linked)
            keys.push_back(member);
    }
    std::vector<std::shared_ptr<ManagedObject>> result;
    const EntityDescription* root = m_model->rootOf(relationship.destination);
    for (int64_t key : keys) {
        // Members deleted in memory or missing from the file come back null and are left out.
        if (auto member = root ? objectWithKey(root->name, key) : nullptr)
            result.push_back(std::move(member));
    }
    return result;
}

// Links are kept in the join table's (a, b) order whichever end made the change, so adding from
// one end and removing from the other meet on one entry, and the last call wins.
void ObjectContext::setManyToManyLink(const ManagedObject& owner, const RelationshipDescription& relationship,
    const ManagedObject& member, bool linked)
{
    const bool ownerIsA = ObjectModel::joinOwnerColumn(relationship) == "a";
    int64_t a = ownerIsA ? owner.objectID().key : member.objectID().key;
    int64_t b = ownerIsA ? member.objectID().key : owner.objectID().key;
    m_joinChanges[{ ObjectModel::joinTable(relationship), a, b }] = linked;
    notifyChangeObservers();
}

// Inserted records are already pending in m_inserted and deleted ones are ignored, so only saved
// records are recorded here, held strongly so their changes outlive every outside owner.
void ObjectContext::recordChanged(ManagedObject& object)
{
    if (object.m_deleted)
        return;
    if (!object.m_inserted)
        m_updated[rowKey(object)] = object.shared_from_this();
    notifyChangeObservers();
}

// Null, records of another context and records already deleted are ignored.
void ObjectContext::deleteObject(const std::shared_ptr<ManagedObject>& object)
{
    if (!object || object->m_deleted || object->managedObjectContext().get() != this)
        return;
    // Unlink first, while the record still reads as present, so every member learns of it.
    for (auto* relationship : m_model->relationshipsOf(object->entityName())) {
        if (!relationship->toMany) {
            // A to-one target is only told; the link stays on the deleted record and leaves the
            // file with its row.
            if (auto target = object->objectForKey(relationship->name))
                target->didChangeValueForKey(relationship->inverse);
            continue;
        }
        // Each member is unlinked through removeObjectForKey, which on a one-to-many clears the
        // member's own to-one and marks the member changed.
        for (auto& member : object->objectsForKey(relationship->name))
            object->removeObjectForKey(relationship->name, member);
    }
    object->m_deleted = true;
    RowKey key = rowKey(*object);
    m_updated.erase(key);
    // A record never saved is dropped from the pending lists and the registry and is not written;
    // a saved one waits in m_deleted for save.
    if (object->m_inserted) {
        std::erase(m_inserted, object);
        m_registered.erase(key);
    } else {
        m_deleted[key] = object;
    }
    notifyChangeObservers();
}

bool ObjectContext::hasChanges() const
{
    return !m_inserted.empty() || !m_updated.empty() || !m_deleted.empty() || !m_joinChanges.empty();
}

// leading is the number of parameters before the row's columns: 2 for an insert (id and entity), 0
// for an update. Sources are bound in column order from leading + 1; an empty slot and an unset
// to-one bind nothing, so the column is written as NULL. A false from any bind stops the row.
bool ObjectContext::bindRow(SQLiteDatabase::Statement& statement, const ManagedObject& object, const TableLayout& layout,
    int leading) const
{
    // The statement's parameters start as NULL: only values are bound.
    int index = leading;
    auto sources = layout.sources.find(object.entityName());
    if (sources == layout.sources.end())
        return true;
    for (auto& source : sources->second) {
        ++index;
        bool bound = true;
        switch (source.kind) {
        case ColumnSource::Kind::Attribute:
            bound = std::visit([&](auto& held) {
                using Held = std::decay_t<decltype(held)>;
                if constexpr (std::is_same_v<Held, std::monostate>)
                    return true;
                else if constexpr (std::is_same_v<Held, bool>)
                    return statement.bindInteger(index, held ? 1 : 0); // the file keeps booleans as integers
                else if constexpr (std::is_same_v<Held, int64_t>)
                    return statement.bindInteger(index, held);
                else if constexpr (std::is_same_v<Held, double>)
                    return statement.bindDouble(index, held);
                else
                    return statement.bindText(index, held);
            }, object.m_values[source.slot]);
            break;
        case ColumnSource::Kind::ToOne:
            if (auto related = object.relatedKey(source.relationship))
                bound = statement.bindInteger(index, *related);
            break;
        case ColumnSource::Kind::Null:
            break;
        }
        if (!bound)
            return false;
    }
    return true;
}

bool ObjectContext::writeInsert(SQLiteDatabase::Statement& statement, const ManagedObject& object, const TableLayout& layout)
{
    // Parameters 1 and 2 are id and entity, matching insertSQL's column order; the record's
    // columns start at 3.
    return statement.bindInteger(1, object.objectID().key) && statement.bindText(2, object.entityName())
        && bindRow(statement, object, layout, 2) && statement.run();
}

bool ObjectContext::writeUpdate(SQLiteDatabase::Statement& statement, const ManagedObject& object, const TableLayout& layout)
{
    return bindRow(statement, object, layout, 0)
        && statement.bindInteger(int(layout.columns.size()) - 1, object.objectID().key) && statement.run();
}

// After the row goes, every relationship whose destination is this record's entity, above or below
// it, is visited: join rows naming the key in their target column are removed, and to-one columns
// holding it are set to NULL in the source's root table.
bool ObjectContext::writeDelete(const ManagedObject& object)
{
    const RowKey key = rowKey(object);
    if (!m_db.run("DELETE FROM " + SQLiteDatabase::quoted(key.root) + " WHERE id = ?", { key.key }))
        return false;
    // Rows that point at it and were never read into memory lose the link in the file.
    for (auto* entity : m_model->entities()) {
        for (auto& relationship : entity->relationships) {
            if (!m_model->isKindOf(object.entityName(), relationship.destination) && !m_model->isKindOf(relationship.destination, object.entityName()))
                continue;
            if (m_model->isManyToMany(relationship)) {
                const std::string table = SQLiteDatabase::quoted(ObjectModel::joinTable(relationship));
                if (!m_db.run("DELETE FROM " + table + " WHERE " + ObjectModel::joinTargetColumn(relationship) + " = ?", { key.key }))
                    return false;
            } else if (!relationship.toMany) {
                const EntityDescription* root = m_model->rootOf(entity->name);
                if (!m_db.run("UPDATE " + SQLiteDatabase::quoted(root->name) + " SET " + SQLiteDatabase::quoted(relationship.name)
                            + " = NULL WHERE " + SQLiteDatabase::quoted(relationship.name) + " = ?",
                        { key.key }))
                    return false;
            }
        }
    }
    return true;
}

// Writes inserts, updates, deletes, link changes and the advanced sequences in one transaction, in
// that order. Any failure rolls back and leaves every pending list as it was, so nothing in memory
// is lost and save can run again.
bool ObjectContext::save(std::string* error)
{
    if (!hasChanges())
        return true;
    auto fail = [&] {
        if (error)
            *error = m_db.lastError();
        m_db.rollback();
        return false;
    };
    if (!m_db.begin())
        return fail();
    // Largest key inserted per root, so the file's sequence does not fall behind keys given out
    // from memory.
    std::map<std::string, int64_t> highestKeys;
    // Records of one table mostly come in runs: its layout and statement are looked up once
    // per run, and the statement is prepared once for the life of the store.
    const TableLayout* layout = nullptr;
    std::optional<SQLiteDatabase::Statement> statement;
    int64_t* highest = nullptr;
    for (auto& object : m_inserted) {
        const EntityDescription* root = m_model->rootOf(object->entityName());
        // A new root ends the run: its layout is taken from m_layouts and its statement fetched
        // again.
        if (!layout || layout->root != root->name) {
            layout = &m_layouts.at(root->name);
            statement = m_db.statement(layout->insertSQL);
            highest = &highestKeys[root->name];
        }
        if (!writeInsert(*statement, *object, *layout))
            return fail();
        *highest = std::max(*highest, object->objectID().key);
    }
    layout = nullptr;
    for (auto& [key, object] : m_updated) {
        if (!layout || layout->root != key.root) {
            layout = &m_layouts.at(key.root);
            statement = m_db.statement(layout->updateSQL);
        }
        if (!writeUpdate(*statement, *object, *layout))
            return fail();
    }
    for (auto& [key, object] : m_deleted) {
        if (!writeDelete(*object))
            return fail();
    }
    for (auto& [link, linked] : m_joinChanges) {
        auto& [table, a, b] = link;
        std::string sql = linked ? "INSERT OR IGNORE INTO " + SQLiteDatabase::quoted(table) + " (a, b) VALUES (?, ?)"
                                 : "DELETE FROM " + SQLiteDatabase::quoted(table) + " WHERE a = ? AND b = ?";
        if (!m_db.run(sql, { a, b }))
            return fail();
    }
    for (auto& [root, highest] : highestKeys) {
        // MAX keeps a sequence that already went further: with 900 the highest inserted key and
        // next 812, next becomes 901; with next 1024 it stays.
        if (!m_db.run(std::string("UPDATE ") + sequenceTable + " SET next = MAX(next, ?) WHERE name = ?", { highest + 1, root }))
            return fail();
    }
    if (!m_db.commit())
        return fail();
    // Only after the commit do records lose their inserted flag and deleted ones leave the
    // registry; a deleted object keeps its deleted flag.
    for (auto& object : m_inserted)
        object->m_inserted = false;
    for (auto& [key, object] : m_deleted)
        m_registered.erase(key);
    m_inserted.clear();
    m_updated.clear();
    m_deleted.clear();
    m_joinChanges.clear();
    notifyChangeObservers();
    return true;
}

// As with ManagedObject::observeKey, the context holds the observer weakly, expired ones are swept
// here, and the returned token ends the observation.
std::shared_ptr<void> ObjectContext::observeChanges(std::function<void()> observer)
{
    auto entry = std::make_shared<std::function<void()>>(std::move(observer));
    std::erase_if(m_changeObservers, [](auto& weak) { return weak.expired(); });
    m_changeObservers.push_back(entry);
    return entry;
}

// Batches nest by depth: a change inside any batch only sets m_changedInBatch, and the end of the
// outermost batch reports once, if something changed. A null context makes the batch do nothing.
ObjectContext::ChangeBatch::ChangeBatch(std::shared_ptr<ObjectContext> context)
    : m_context(std::move(context))
{
    if (m_context)
        ++m_context->m_changeBatchDepth;
}

ObjectContext::ChangeBatch::~ChangeBatch()
{
    if (!m_context || --m_context->m_changeBatchDepth > 0 || !m_context->m_changedInBatch)
        return;
    m_context->m_changedInBatch = false;
    m_context->notifyChangeObservers();
}

// The observer list is copied, and each callback copied and unlocked before it runs, so an
// observer may start or end observations, its own included, while it is told.
void ObjectContext::notifyChangeObservers()
{
    if (m_changeBatchDepth > 0) {
        m_changedInBatch = true;
        return;
    }
    auto targets = m_changeObservers;
    for (auto& weak : targets) {
        if (auto observer = weak.lock()) {
            auto callback = *observer;
            observer.reset();
            callback();
        }
    }
}
