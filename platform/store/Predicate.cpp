/*
 * Builds conditions as trees of shared nodes and reads each tree in two ways. nodeSql writes a
 * condition over the row alias t and appends its parameters in the order their placeholders
 * appear. nodeEvaluate tests one record in memory, using comparedForm so that its comparisons
 * follow SQLite's. The factories make leaves, and && and || put two existing trees under a new
 * node. After a node is built, the only thing that changes is an In node's cached set of values.
 */
#include "platform/store/Predicate.h"

#include "platform/store/ManagedObject.h"
#include "platform/store/ObjectModel.h"
#include "platform/store/SQLiteDatabase.h"

#include <cmath>
#include <set>

struct Predicate::Node {
    enum class Kind { True, Equals, In, RelatedTo, Count, And, Or };
    Kind kind { Kind::True };
    std::string key;
    Value value;
    std::vector<Value> values;
    // The values of an In node in their compared form, for the in-memory test; made when that
    // test first needs them, as a long list that only goes to SQL never does. Main thread only,
    // like the store.
    mutable std::set<std::string> valueKeys;
    mutable bool valueKeysMade { false };
    std::optional<int64_t> relatedKey;
    Comparison comparison { Comparison::Equal };
    int64_t count { 0 };
    std::shared_ptr<const Node> left;
    std::shared_ptr<const Node> right;
};

namespace {

using Node = Predicate::Node;

// Values compare as SQLite compares them: numbers by value whatever their kind (a boolean is
// 0 or 1), texts by their bytes, null only with null.
std::string comparedForm(const Value& value)
{
    // The leading kind letter keeps kinds apart: the text "1" reads s1 and never equals the number
    // 1 (n1), and null (z) equals only null.
    if (value.isNull())
        return "z";
    if (auto s = value.asString())
        return "s" + *s;
    if (auto d = value.asReal()) {
        // Built by insertion: GCC 12 warns falsely about "n" + std::to_string(...) in Release.
        bool whole = std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.2e18;
        std::string text = whole ? std::to_string(int64_t(*d)) : std::to_string(*d);
        text.insert(text.begin(), whole ? 'n' : 'r');
        return text;
    }
    if (auto b = value.asBool())
        return *b ? "n1" : "n0";
    return "?";
}

Value boundForm(const Value& value)
{
    // SQL gets a boolean as 0 or 1, the same as comparedForm treats it. Any other value is bound
    // as given.
    if (auto b = value.isBool() ? value.asBool() : std::nullopt)
        return int64_t(*b ? 1 : 0);
    return value;
}

std::string familyJson(const ObjectModel& model, const std::string& entity)
{
    // A family's rows share its root's table and are told apart by their entity column, so the
    // entity and every entity below it go into one JSON array for json_each.
    std::vector<Value> names;
    for (auto& name : model.family(entity))
        names.emplace_back(name);
    return SQLiteDatabase::jsonArray(names);
}

std::string nodeSql(const Node& node, const ObjectModel& model, const std::string& entity, std::vector<Value>& parameters)
{
    using Kind = Node::Kind;
    switch (node.kind) {
    case Kind::True:
        return "1";
    case Kind::Equals:
    case Kind::In: {
        // A key that is not an attribute of the entity, whether its own or inherited, makes the
        // node unwritable.
        if (!model.attribute(entity, node.key))
            return {};
        std::string column = "t." + SQLiteDatabase::quoted(node.key);
        if (node.kind == Kind::In) {
            parameters.emplace_back(SQLiteDatabase::jsonArray(node.values));
            return column + " IN (SELECT value FROM json_each(?))";
        }
        // In SQL, = never matches NULL, so an unset attribute needs IS NULL.
        if (node.value.isNull())
            return column + " IS NULL";
        parameters.push_back(boundForm(node.value));
        return column + " = ?";
    }
    case Kind::RelatedTo: {
        const RelationshipDescription* relationship = model.relationship(entity, node.key);
        // Only a to-one has a column of its own in the entity's table.
        if (!relationship || relationship->toMany)
            return {};
        std::string column = "t." + SQLiteDatabase::quoted(node.key);
        if (!node.relatedKey)
            return column + " IS NULL";
        parameters.emplace_back(*node.relatedKey);
        return column + " = ?";
    }
    case Kind::Count: {
        const RelationshipDescription* relationship = model.relationship(entity, node.key);
        if (!relationship || !relationship->toMany)
            return {};
        std::string counted;
        // Example: countOf("tags", Greater, 2) on Book, with tags many-to-many, counts the join
        // rows whose owner column equals t.id, appends 2, and ends with "> ?".
        if (model.isManyToMany(*relationship)) {
            counted = "(SELECT COUNT(*) FROM " + SQLiteDatabase::quoted(ObjectModel::joinTable(*relationship)) + " j WHERE j."
                + ObjectModel::joinOwnerColumn(*relationship) + " = t.id)";
        } else {
            // A to-many whose inverse is to-one is stored as the inverse's column on the
            // destination's rows. Those rows are counted in the destination's root table, limited
            // to the destination's family.
            const EntityDescription* root = model.rootOf(relationship->destination);
            if (!root)
                return {};
            // This parameter comes before the count because its placeholder appears first in the
            // text.
            parameters.emplace_back(familyJson(model, relationship->destination));
            counted = "(SELECT COUNT(*) FROM " + SQLiteDatabase::quoted(root->name) + " c WHERE c.entity IN (SELECT value FROM json_each(?)) AND c."
                + SQLiteDatabase::quoted(relationship->inverse) + " = t.id)";
        }
        parameters.emplace_back(node.count);
        return counted + (node.comparison == Predicate::Comparison::Equal ? " = ?" : " > ?");
    }
    case Kind::And:
    case Kind::Or: {
        // Left is written before right so the parameters follow the placeholders. One unwritable
        // side empties the whole node, even under OR.
        std::string left = nodeSql(*node.left, model, entity, parameters);
        std::string right = nodeSql(*node.right, model, entity, parameters);
        if (left.empty() || right.empty())
            return {};
        return "(" + left + (node.kind == Kind::And ? " AND " : " OR ") + right + ")";
    }
    }
    return {};
}

bool nodeEvaluate(const Node& node, const ManagedObject& object)
{
    using Kind = Node::Kind;
    switch (node.kind) {
    case Kind::True:
        return true;
    case Kind::Equals:
        // Through comparedForm, a null value matches an unset attribute, as IS NULL does in SQL.
        return comparedForm(object.valueForKey(node.key)) == comparedForm(node.value);
    case Kind::In:
        if (!node.valueKeysMade) {
            for (auto& value : node.values)
                node.valueKeys.insert(comparedForm(value));
            // The flag, not an empty set, marks the cache as made, so an empty list is not rebuilt
            // on each call.
            node.valueKeysMade = true;
        }
        return node.valueKeys.count(comparedForm(object.valueForKey(node.key))) != 0;
    case Kind::RelatedTo:
        // Two empty optionals compare equal, so a condition that points nowhere matches a record
        // whose relationship is unset.
        return object.relatedKey(node.key) == node.relatedKey;
    case Kind::Count: {
        auto count = int64_t(object.objectsForKey(node.key).size());
        // Any comparison other than Equal means greater-than, as in nodeSql.
        return node.comparison == Predicate::Comparison::Equal ? count == node.count : count > node.count;
    }
    case Kind::And:
        return nodeEvaluate(*node.left, object) && nodeEvaluate(*node.right, object);
    case Kind::Or:
        return nodeEvaluate(*node.left, object) || nodeEvaluate(*node.right, object);
    }
    return false;
}

bool nodeDependsOnOthers(const Node& node)
{
    switch (node.kind) {
    // Only a count reads other records' rows; an And or Or depends on other records when either
    // side does.
    case Node::Kind::Count:
        return true;
    case Node::Kind::And:
    case Node::Kind::Or:
        return nodeDependsOnOthers(*node.left) || nodeDependsOnOthers(*node.right);
    default:
        return false;
    }
}

}

Predicate::Predicate()
    : m_node(std::make_shared<Node>())
{
}

Predicate Predicate::equals(const std::string& key, Value value)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Equals;
    node->key = key;
    node->value = std::move(value);
    return Predicate(node);
}

Predicate Predicate::in(const std::string& key, std::vector<Value> values)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::In;
    node->key = key;
    node->values = std::move(values);
    return Predicate(node);
}

Predicate Predicate::relatedTo(const std::string& key, const std::shared_ptr<ManagedObject>& object)
{
    // The row key is fixed from insertion, so a condition made from an unsaved object names the
    // row that object will be saved to. A null object means the relationship points nowhere.
    return relatedToKey(key, object ? std::optional<int64_t>(object->objectID().key) : std::nullopt);
}

Predicate Predicate::relatedToKey(const std::string& key, std::optional<int64_t> rowKey)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::RelatedTo;
    node->key = key;
    node->relatedKey = rowKey;
    return Predicate(node);
}

Predicate Predicate::countOf(const std::string& key, Comparison comparison, int64_t count)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Count;
    node->key = key;
    node->comparison = comparison;
    node->count = count;
    return Predicate(node);
}

Predicate Predicate::operator&&(const Predicate& other) const
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::And;
    // The new node shares both subtrees, so both operands stay usable and unchanged.
    node->left = m_node;
    node->right = other.m_node;
    return Predicate(node);
}

Predicate Predicate::operator||(const Predicate& other) const
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Or;
    node->left = m_node;
    node->right = other.m_node;
    return Predicate(node);
}

std::optional<Predicate::List> Predicate::list() const
{
    // Only a root In node qualifies; a list under And or Or gives nullopt.
    if (!m_node || m_node->kind != Node::Kind::In)
        return std::nullopt;
    return List { m_node->key, m_node->values };
}

bool Predicate::dependsOnOtherRecords() const
{
    return nodeDependsOnOthers(*m_node);
}

std::string Predicate::sql(const ObjectModel& model, const std::string& entity, std::vector<Value>& parameters) const
{
    return nodeSql(*m_node, model, entity, parameters);
}

bool Predicate::evaluate(const ManagedObject& object) const
{
    return nodeEvaluate(*m_node, object);
}
