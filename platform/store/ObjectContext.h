#pragma once

// The object store: one SQLite file seen through one context of records.
//
// - Identity map: one live record object per row. Records with unsaved changes are held by
//   the context; the others live as long as someone holds them.
// - Fetches read the rows from SQL and merge the unsaved state: changed records are judged in
//   memory, deleted ones left out, inserted ones added.
// - Keys are handed out at insert, from blocks reserved in the file, so a record's identifier
//   is permanent at once and never reused, even after a crash.
// - save() writes every change in one transaction; a failed save rolls back and keeps the
//   changes in the context.
// - The log's checkpoints run on a worker of the store's own (WALCheckpointer), so a save
//   never waits for them; closing the store stops the worker first.
// - Schema versions: the model's version is the file's user_version. An older file is brought
//   up to date (new tables and columns, with their defaults) when it opens; a newer one, a
//   foreign database or a damaged file fails to open.
//
// Main thread only; no lock is taken.

#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ObjectModel.h"
#include "platform/store/SQLiteDatabase.h"
#include "platform/store/WALCheckpointer.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class ObjectContext : public std::enable_shared_from_this<ObjectContext> {
public:
    // Opens (creating when missing) the store file. nullptr, with the reason in `error`, when
    // the file cannot be used.
    static std::shared_ptr<ObjectContext> open(const std::string& path, std::shared_ptr<const ObjectModel> model,
        std::string* error = nullptr);

    ~ObjectContext();
    ObjectContext(const ObjectContext&) = delete;
    ObjectContext& operator=(const ObjectContext&) = delete;

    const ObjectModel& model() const { return *m_model; }
    const std::string& storeIdentifier() const { return m_storeIdentifier; }

    // A new record of the entity; nullptr (logged) for an entity the model lacks.
    std::shared_ptr<ManagedObject> insertNewObject(const std::string& entityName);
    template<typename T>
    std::shared_ptr<T> insert(const std::string& entityName)
    {
        return std::dynamic_pointer_cast<T>(insertNewObject(entityName));
    }
    // `count` new records of the entity made together, for cataloguing many at once: their keys
    // are reserved in one write, each starts from the entity's defaults overlaid with `values`
    // (converted once for all), and the change observers hear of them once. Empty (logged) for
    // an entity the model lacks; a key the entity lacks is logged and left out.
    std::vector<std::shared_ptr<ManagedObject>> insertNewObjects(const std::string& entityName, size_t count,
        const std::vector<std::pair<std::string, Value>>& values = {});
    template<typename T>
    std::vector<std::shared_ptr<T>> insert(const std::string& entityName, size_t count,
        const std::vector<std::pair<std::string, Value>>& values = {})
    {
        std::vector<std::shared_ptr<T>> result;
        for (auto& object : insertNewObjects(entityName, count, values)) {
            if (auto typed = std::dynamic_pointer_cast<T>(object))
                result.push_back(std::move(typed));
        }
        return result;
    }
    void deleteObject(const std::shared_ptr<ManagedObject>& object);

    // nullopt (reason in `error`) when the store cannot be read or the entity is unknown.
    std::optional<std::vector<std::shared_ptr<ManagedObject>>> executeFetchRequest(const FetchRequest& request,
        std::string* error = nullptr);
    template<typename T>
    std::optional<std::vector<std::shared_ptr<T>>> fetch(const FetchRequest& request, std::string* error = nullptr)
    {
        auto found = executeFetchRequest(request, error);
        if (!found)
            return std::nullopt;
        std::vector<std::shared_ptr<T>> result;
        for (auto& object : *found) {
            if (auto typed = std::dynamic_pointer_cast<T>(object))
                result.push_back(std::move(typed));
        }
        return result;
    }
    // The record of an identifier, from the identity map or the store; nullptr when there is
    // no such row.
    std::shared_ptr<ManagedObject> objectWithID(const ObjectID& id);

    bool hasChanges() const;
    // Writes every change in one transaction. On failure the changes stay and `error` says why.
    bool save(std::string* error = nullptr);

    // Called after every change of any record (insert, delete, attribute, relationship), and
    // after a save with nothing left to save. The observation lasts as long as the token.
    [[nodiscard]] std::shared_ptr<void> observeChanges(std::function<void()> observer);

    // While one lives, the change observers are not called for each change; when the last one
    // ends they are called once if anything changed meanwhile. A burst of thousands of changes
    // then costs the observers one call. Observers of a record's keys are still told at once.
    class ChangeBatch {
    public:
        explicit ChangeBatch(std::shared_ptr<ObjectContext> context);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch&) = delete;
        ChangeBatch& operator=(const ChangeBatch&) = delete;

    private:
        std::shared_ptr<ObjectContext> m_context;
    };

    // For ManagedObject.
    void recordChanged(ManagedObject& object);
    std::shared_ptr<ManagedObject> relatedObject(const ManagedObject& object, const RelationshipDescription& relationship);
    std::vector<std::shared_ptr<ManagedObject>> relatedObjects(const ManagedObject& object,
        const RelationshipDescription& relationship);
    void setManyToManyLink(const ManagedObject& owner, const RelationshipDescription& relationship,
        const ManagedObject& member, bool linked);

private:
    struct RowKey {
        std::string root;
        int64_t key { 0 };
        auto operator<=>(const RowKey&) const = default;
    };
    // Where a column after "id" and "entity" takes a record's value from.
    struct ColumnSource {
        enum class Kind { Null, Attribute, ToOne } kind { Kind::Null };
        size_t slot { 0 };
        std::string relationship {};
    };
    struct TableLayout {
        std::string root;
        std::vector<std::string> columns; // "id", "entity", then attributes and to-one columns
        std::map<std::string, size_t> index;
        // Made once per table rather than once per row written.
        std::string insertSQL;
        std::string updateSQL;
        // Per entity of the family.
        std::map<std::string, std::vector<ColumnSource>, std::less<>> sources;
    };
    struct KeyBlock {
        int64_t next { 1 };
        int64_t limit { 1 };
    };

    ObjectContext() = default;
    bool prepareSchema(std::string& error);
    void startCheckpoints(const std::string& path);
    bool migrate(std::string& error);
    const TableLayout& layoutOf(const std::string& root);
    // The first of `count` consecutive keys never handed out before.
    int64_t nextKeys(const std::string& root, size_t count);
    std::shared_ptr<ManagedObject> makeInsertedObject(const EntityDescription& entity, const std::string& root, int64_t key,
        const std::vector<ManagedObject::StoredValue>& values);
    // The entity's defaults overlaid with `values`, slot by slot.
    std::vector<ManagedObject::StoredValue> initialValues(const std::string& entityName,
        const std::vector<std::pair<std::string, Value>>& values) const;
    RowKey rowKey(const ManagedObject& object) const;
    std::shared_ptr<ManagedObject> registeredObject(const RowKey& key) const;
    std::shared_ptr<ManagedObject> objectWithKey(const std::string& root, int64_t key);
    bool hasUnsavedChanges(const ManagedObject& object) const;
    // "SELECT <the row's columns> FROM <joinedAfter><table> t".
    std::string selectColumns(const TableLayout& layout, const std::string& joinedAfter = {}) const;
    std::shared_ptr<ManagedObject> objectFromRow(const TableLayout& layout, const SQLiteDatabase::Row& row);
    void fillFromRow(ManagedObject& object, const TableLayout& layout, const SQLiteDatabase::Row& row);
    // Binds the record's row straight from its slots, behind `leading` bound places.
    bool bindRow(SQLiteDatabase::Statement& statement, const ManagedObject& object, const TableLayout& layout, int leading) const;
    bool writeInsert(SQLiteDatabase::Statement& statement, const ManagedObject& object, const TableLayout& layout);
    bool writeUpdate(SQLiteDatabase::Statement& statement, const ManagedObject& object, const TableLayout& layout);
    bool writeDelete(const ManagedObject& object);
    std::shared_ptr<const ObjectModel::Members> membersOf(const std::string& entityName) const;
    void notifyChangeObservers();
    void sortObjects(std::vector<std::shared_ptr<ManagedObject>>& objects, const std::vector<SortDescriptor>& sort) const;

    std::shared_ptr<const ObjectModel> m_model;
    SQLiteDatabase m_db;
    std::shared_ptr<WALCheckpointer> m_checkpointer;
    std::string m_storeIdentifier;
    std::map<std::string, TableLayout> m_layouts;
    std::map<std::string, KeyBlock> m_keyBlocks;

    mutable std::map<RowKey, std::weak_ptr<ManagedObject>> m_registered;
    size_t m_registeredSweepAt { 1024 };
    // Records with unsaved changes, held until the save; inserted ones in insertion order.
    std::vector<std::shared_ptr<ManagedObject>> m_inserted;
    std::map<RowKey, std::shared_ptr<ManagedObject>> m_updated;
    std::map<RowKey, std::shared_ptr<ManagedObject>> m_deleted;
    // Unsaved links of many-to-many pairs: (join table, a, b) -> linked.
    std::map<std::tuple<std::string, int64_t, int64_t>, bool> m_joinChanges;

    std::vector<std::weak_ptr<std::function<void()>>> m_changeObservers;
    int m_changeBatchDepth { 0 };
    bool m_changedInBatch { false };
};
