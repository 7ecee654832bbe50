#pragma once

// A record of the object store: one row of an entity, owned by its context. The context's
// identity map holds at most one live object per row, so two fetches that find the same row
// give the same object, with whatever unsaved changes it carries.
//
// Attributes are read and written by name; a write that changes a value marks the record
// changed in its context and tells the observers of that key (and of nothing else). Record
// classes derive from this and add typed accessors and derived values; a derived value that
// depends on other records is announced with didChangeValueForKey.
//
// Relationships: a to-one is kept on this record; a to-many is read from the records that
// point back, so both ends of a pair always agree, saved or not. Changing either end tells
// the observers of both.
//
// Main thread only, like the context.

#include "platform/core/Value.h"
#include "platform/store/ObjectID.h"
#include "platform/store/ObjectModel.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class ObjectContext;
struct EntityDescription;

class ManagedObject : public std::enable_shared_from_this<ManagedObject> {
public:
    // What one attribute holds: only the kinds an attribute converts to and a row gives back.
    // Narrower than Value, so the values of a record fit one small allocation.
    using StoredValue = std::variant<std::monostate, bool, int64_t, double, std::string>;
    static StoredValue storedValueOf(const Value& value);
    static Value valueOf(const StoredValue& stored);
    // `value` as an attribute of `type` keeps it: null when it does not convert.
    static Value converted(AttributeType type, const Value& value);

    ManagedObject() = default;
    virtual ~ManagedObject() = default;
    ManagedObject(const ManagedObject&) = delete;
    ManagedObject& operator=(const ManagedObject&) = delete;

    const std::string& entityName() const { return m_id.entityName; }
    const ObjectID& objectID() const { return m_id; }
    std::shared_ptr<ObjectContext> managedObjectContext() const { return m_context.lock(); }
    bool isInserted() const { return m_inserted; }
    bool isDeleted() const { return m_deleted; }

    // Attributes. Reading an unknown key gives null; writing one is a programming error that
    // is logged and ignored. Writes are converted to the attribute's type.
    Value valueForKey(const std::string& key) const;
    void setValueForKey(const std::string& key, Value value);
    std::string stringForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    bool hasValueForKey(const std::string& key) const { return !valueForKey(key).isNull(); }

    // Relationships.
    std::shared_ptr<ManagedObject> objectForKey(const std::string& key) const;
    void setObjectForKey(const std::string& key, const std::shared_ptr<ManagedObject>& object);
    std::vector<std::shared_ptr<ManagedObject>> objectsForKey(const std::string& key) const;
    // The members that are of the record class T.
    template<typename T>
    std::vector<std::shared_ptr<T>> objectsOfClassForKey(const std::string& key) const
    {
        std::vector<std::shared_ptr<T>> result;
        for (auto& object : objectsForKey(key)) {
            if (auto typed = std::dynamic_pointer_cast<T>(object))
                result.push_back(std::move(typed));
        }
        return result;
    }
    void addObjectForKey(const std::string& key, const std::shared_ptr<ManagedObject>& object);
    void removeObjectForKey(const std::string& key, const std::shared_ptr<ManagedObject>& object);
    // Replaces the whole set; the records that leave it stay in the store, unlinked.
    void setObjectsForKey(const std::string& key, const std::vector<std::shared_ptr<ManagedObject>>& objects);

    // Change notifications per key. The observation lasts as long as the returned token.
    using Observer = std::function<void(ManagedObject& object, const std::string& key)>;
    [[nodiscard]] std::shared_ptr<void> observeKey(const std::string& key, Observer observer);
    void didChangeValueForKey(const std::string& key);

    // The row key of the to-one relationship `key` (nullopt when unset). For the context.
    std::optional<int64_t> relatedKey(const std::string& key) const;

private:
    friend class ObjectContext;

    // The value slot of the attribute `key`; nullptr when the entity has no such attribute.
    const StoredValue* storedValue(const std::string& key) const;
    // The context fills and empties records through these, without notifying or marking.
    void takeMembers(std::shared_ptr<const ObjectModel::Members> members);
    void storeRelatedKey(const std::string& key, std::optional<int64_t> related);
    void markChanged();

    std::weak_ptr<ObjectContext> m_context;
    const EntityDescription* m_entity { nullptr };
    ObjectID m_id;
    // Shares the model's ownership, so a record that outlives its context still reads.
    std::shared_ptr<const ObjectModel::Members> m_members;
    // One per entry of m_members->attributes: a new record costs one allocation, not one per
    // attribute.
    std::vector<StoredValue> m_values;
    std::map<std::string, int64_t> m_toOne;
    bool m_inserted { false };
    bool m_deleted { false };

    struct ObserverEntry {
        std::string key;
        Observer callback;
    };
    std::vector<std::weak_ptr<ObserverEntry>> m_observers;
};
