#pragma once

// A condition on records, read both ways: as SQL for the rows in the store (every value a
// bound parameter) and in memory for records with unsaved changes. A list of values goes to
// SQL as one bound JSON array, never as one OR term per value, so a long list costs one
// parameter.

#include "platform/core/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ManagedObject;
class ObjectModel;

class Predicate {
public:
    enum class Comparison { Equal, Greater };

    // Every record.
    Predicate();

    // The attribute equals `value` (a null value: the attribute is unset).
    static Predicate equals(const std::string& key, Value value);
    // The attribute equals one of `values`.
    static Predicate in(const std::string& key, std::vector<Value> values);
    // The to-one relationship points at `object`.
    static Predicate relatedTo(const std::string& key, const std::shared_ptr<ManagedObject>& object);
    // The to-one relationship points at the row `rowKey` (nullopt: points nowhere).
    static Predicate relatedToKey(const std::string& key, std::optional<int64_t> rowKey);
    // The number of members of the to-many relationship compared with `count`.
    static Predicate countOf(const std::string& key, Comparison comparison, int64_t count);

    Predicate operator&&(const Predicate& other) const;
    Predicate operator||(const Predicate& other) const;

    // The key and values when the whole condition is one list (`in`), so that a fetch can walk
    // the list through the column's index; nullopt for any other condition. Valid while the
    // predicate lives.
    struct List {
        const std::string& key;
        const std::vector<Value>& values;
    };
    std::optional<List> list() const;

    // Whether its truth can change through changes to other records (to-many counts).
    bool dependsOnOtherRecords() const;

    // The SQL condition over the row alias "t" of `entity`'s table; appends its parameters.
    // Empty when the condition cannot be written (a key the entity lacks), which matches
    // nothing.
    std::string sql(const ObjectModel& model, const std::string& entity, std::vector<Value>& parameters) const;
    bool evaluate(const ManagedObject& object) const;

    struct Node;

private:
    explicit Predicate(std::shared_ptr<const Node> node)
        : m_node(std::move(node))
    {
    }
    std::shared_ptr<const Node> m_node;
};
