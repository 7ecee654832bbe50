/*
 * Keeps a record's attribute values in a slot vector laid out by the shared Members table and its
 * to-one links as row keys in a map, while to-many and many-to-many reads go to the owning
 * ObjectContext. A write that alters the stored value marks the record through recordChanged and
 * then tells the observers of that key; relationship changes also tell the other end's observers
 * under the inverse name. Writes need a live context and, for attributes, a Members table; without
 * them they are logged and dropped. Observers are held weakly, so each observation ends when its
 * token is released.
 */
#include "platform/store/ManagedObject.h"

#include "platform/core/Log.h"
#include "platform/store/ObjectContext.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// Null in, null out. Example: 2.5 written to an Integer attribute becomes 3 and 2.4 becomes 2,
// since llround rounds halves away from zero; infinity or NaN becomes null; a real becomes true
// for a Boolean when it is non-zero.
Value ManagedObject::converted(AttributeType type, const Value& value)
{
    if (value.isNull())
        return {};
    switch (type) {
    case AttributeType::String:
        if (auto s = value.asString())
            return *s;
        return {};
    case AttributeType::Integer:
        if (auto i = value.asInteger())
            return *i;
        if (auto d = value.asReal(); d && std::isfinite(*d))
            return int64_t(std::llround(*d));
        return {};
    case AttributeType::Double:
        if (auto d = value.asReal())
            return *d;
        if (auto b = value.asBool())
            return *b ? 1.0 : 0.0;
        return {};
    case AttributeType::Boolean:
        if (auto b = value.asBool())
            return *b;
        if (auto d = value.asReal())
            return *d != 0;
        return {};
    }
    return {};
}

// Any other Value kind is stored as an empty slot, which reads back as null.
ManagedObject::StoredValue ManagedObject::storedValueOf(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Bool:
        return *value.asBool();
    case Value::Type::Integer:
        return *value.asInteger();
    case Value::Type::Real:
        return *value.asReal();
    case Value::Type::String:
        return *value.asString();
    default:
        // No attribute converts to another kind, and the file could not keep one.
        return {};
    }
}

// An empty slot comes back as a null Value; every other alternative becomes the Value of that
// kind.
Value ManagedObject::valueOf(const StoredValue& stored)
{
    return std::visit([](auto& held) -> Value {
        if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::monostate>)
            return {};
        else
            return held;
    }, stored);
}

// Resets every slot to empty, one per attribute of the new table, or none when members is null;
// fillFromRow then writes each slot.
void ManagedObject::takeMembers(std::shared_ptr<const ObjectModel::Members> members)
{
    m_members = std::move(members);
    m_values.assign(m_members ? m_members->attributes.size() : 0, StoredValue());
}

const ManagedObject::StoredValue* ManagedObject::storedValue(const std::string& key) const
{
    auto slot = m_members ? m_members->slotOf(key) : std::nullopt;
    return slot ? &m_values[*slot] : nullptr;
}

Value ManagedObject::valueForKey(const std::string& key) const
{
    const StoredValue* stored = storedValue(key);
    return stored ? valueOf(*stored) : Value();
}

// Without a live context the slot lookup is skipped, so a write to a record whose context has gone
// is logged as an unknown attribute and ignored.
void ManagedObject::setValueForKey(const std::string& key, Value value)
{
    auto context = m_context.lock();
    auto slot = context && m_members ? m_members->slotOf(key) : std::nullopt;
    if (!slot) {
        logFormat("Object store: %@ has no attribute %@", entityName(), key);
        return;
    }
    // Comparing the converted, stored form means that writing 3.0 to an Integer attribute holding
    // 3 changes nothing and notifies no one.
    StoredValue stored = storedValueOf(converted(m_members->attributes[*slot]->type, value));
    if (m_values[*slot] == stored)
        return;
    m_values[*slot] = std::move(stored);
    // The context learns first, so its change observers have run before the key observers are
    // told.
    markChanged();
    didChangeValueForKey(key);
}

std::string ManagedObject::stringForKey(const std::string& key) const
{
    const StoredValue* stored = storedValue(key);
    auto s = stored ? std::get_if<std::string>(stored) : nullptr;
    return s ? *s : std::string();
}

// The number readers below read a text as nothing, so they copy no text.
int64_t ManagedObject::integerForKey(const std::string& key) const
{
    const StoredValue* stored = storedValue(key);
    if (!stored || std::holds_alternative<std::string>(*stored))
        return 0;
    Value value = valueOf(*stored);
    if (auto i = value.asInteger())
        return *i;
    // Unlike converted, a real held here is truncated toward zero: 2.9 reads as 2, not 3.
    if (auto d = value.asReal(); d && std::isfinite(*d))
        return int64_t(*d);
    return 0;
}

double ManagedObject::doubleForKey(const std::string& key) const
{
    const StoredValue* stored = storedValue(key);
    if (!stored || std::holds_alternative<std::string>(*stored))
        return 0.0;
    return valueOf(*stored).asReal().value_or(0.0);
}

bool ManagedObject::boolForKey(const std::string& key) const
{
    const StoredValue* stored = storedValue(key);
    if (!stored || std::holds_alternative<std::string>(*stored))
        return false;
    return valueOf(*stored).asBool().value_or(false);
}

std::optional<int64_t> ManagedObject::relatedKey(const std::string& key) const
{
    auto it = m_toOne.find(key);
    if (it == m_toOne.end())
        return std::nullopt;
    return it->second;
}

// Storing nullopt removes the entry, so an unset link and one never set look the same to
// relatedKey.
void ManagedObject::storeRelatedKey(const std::string& key, std::optional<int64_t> related)
{
    if (related)
        m_toOne[key] = *related;
    else
        m_toOne.erase(key);
}

void ManagedObject::markChanged()
{
    if (auto context = m_context.lock())
        context->recordChanged(*this);
}

// A to-many key, an unknown key or a context that has gone all read as nullptr.
std::shared_ptr<ManagedObject> ManagedObject::objectForKey(const std::string& key) const
{
    auto context = m_context.lock();
    const RelationshipDescription* relationship = context ? context->model().relationship(entityName(), key) : nullptr;
    if (!relationship || relationship->toMany)
        return nullptr;
    return context->relatedObject(*this, *relationship);
}

void ManagedObject::setObjectForKey(const std::string& key, const std::shared_ptr<ManagedObject>& object)
{
    auto context = m_context.lock();
    const RelationshipDescription* relationship = context ? context->model().relationship(entityName(), key) : nullptr;
    if (!relationship || relationship->toMany) {
        logFormat("Object store: %@ has no to-one relationship %@", entityName(), key);
        return;
    }
    // The new member must live in the same context and be of the destination entity or one below
    // it; null is always accepted and clears the link.
    if (object && (object->managedObjectContext() != context || !context->model().isKindOf(object->entityName(), relationship->destination))) {
        logFormat("Object store: %@.%@ cannot hold a record of %@", entityName(), key, object->entityName());
        return;
    }
    std::optional<int64_t> newKey = object ? std::optional<int64_t>(object->objectID().key) : std::nullopt;
    // Comparing row keys rather than objects makes setting the current member again a no-op with
    // no notifications.
    if (relatedKey(key) == newKey)
        return;
    // Read before the key is replaced, since afterwards objectForKey would give the new member;
    // both the old and the new member are told under the inverse name, as their to-many reads
    // change.
    auto previous = objectForKey(key);
    storeRelatedKey(key, newKey);
    markChanged();
    didChangeValueForKey(key);
    if (previous)
        previous->didChangeValueForKey(relationship->inverse);
    if (object)
        object->didChangeValueForKey(relationship->inverse);
}

// An unknown key or a to-one key gives an empty list.
std::vector<std::shared_ptr<ManagedObject>> ManagedObject::objectsForKey(const std::string& key) const
{
    auto context = m_context.lock();
    const RelationshipDescription* relationship = context ? context->model().relationship(entityName(), key) : nullptr;
    if (!relationship || !relationship->toMany)
        return {};
    return context->relatedObjects(*this, *relationship);
}

void ManagedObject::addObjectForKey(const std::string& key, const std::shared_ptr<ManagedObject>& object)
{
    auto context = m_context.lock();
    const RelationshipDescription* relationship = context ? context->model().relationship(entityName(), key) : nullptr;
    if (!relationship || !relationship->toMany || !object) {
        logFormat("Object store: %@ has no to-many relationship %@", entityName(), key);
        return;
    }
    // A many-to-many link lives in the context's pending join changes, not on either record; a
    // member from another context or of the wrong entity is dropped here without a log.
    if (context->model().isManyToMany(*relationship)) {
        if (object->managedObjectContext() != context || !context->model().isKindOf(object->entityName(), relationship->destination))
            return;
        context->setManyToManyLink(*this, *relationship, *object, true);
        didChangeValueForKey(key);
        object->didChangeValueForKey(relationship->inverse);
        return;
    }
    // The member's to-one end carries the link.
    object->setObjectForKey(relationship->inverse, shared_from_this());
}

void ManagedObject::removeObjectForKey(const std::string& key, const std::shared_ptr<ManagedObject>& object)
{
    auto context = m_context.lock();
    const RelationshipDescription* relationship = context ? context->model().relationship(entityName(), key) : nullptr;
    if (!relationship || !relationship->toMany || !object)
        return;
    if (context->model().isManyToMany(*relationship)) {
        context->setManyToManyLink(*this, *relationship, *object, false);
        didChangeValueForKey(key);
        object->didChangeValueForKey(relationship->inverse);
        return;
    }
    // Only a member whose link points at this record, in this context, is unlinked, so removing a
    // record that belongs to another owner leaves it alone.
    if (object->relatedKey(relationship->inverse) == m_id.key && object->managedObjectContext() == context)
        object->setObjectForKey(relationship->inverse, nullptr);
}

// Members are compared as pointers, which works because the identity map gives one object per row.
// Every listed member is then added; on a one-to-many the ones already present stop at
// setObjectForKey's equal-key check, while on a many-to-many each still records a link change and
// notifies.
void ManagedObject::setObjectsForKey(const std::string& key, const std::vector<std::shared_ptr<ManagedObject>>& objects)
{
    for (auto& current : objectsForKey(key)) {
        if (std::find(objects.begin(), objects.end(), current) == objects.end())
            removeObjectForKey(key, current);
    }
    for (auto& object : objects)
        addObjectForKey(key, object);
}

// The record keeps only a weak pointer; expired entries are swept each time an observation starts,
// and the returned token is the entry's only owner.
std::shared_ptr<void> ManagedObject::observeKey(const std::string& key, Observer observer)
{
    auto entry = std::make_shared<ObserverEntry>(ObserverEntry { key, std::move(observer) });
    std::erase_if(m_observers, [](auto& weak) { return weak.expired(); });
    m_observers.push_back(entry);
    return entry;
}

void ManagedObject::didChangeValueForKey(const std::string& key)
{
    // An observer may drop its own or another observation, or the last owner of this record,
    // while it is told.
    auto protector = weak_from_this().lock();
    // Matching entries are gathered first, because a callback may call observeKey and grow
    // m_observers while it is being walked.
    std::vector<std::weak_ptr<ObserverEntry>> targets;
    for (auto& weak : m_observers) {
        if (auto entry = weak.lock(); entry && entry->key == key)
            targets.push_back(weak);
    }
    for (auto& weak : targets) {
        // Locked only for the call, so an observation ended meanwhile is not told.
        if (auto entry = weak.lock()) {
            auto callback = entry->callback;
            // The entry is let go before the call and the callback is a copy, so an observer that
            // releases its own token during the call does not destroy the function that is
            // running.
            entry.reset();
            callback(*this, key);
        }
    }
}
