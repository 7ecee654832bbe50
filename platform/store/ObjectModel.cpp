/*
 * Holds the store's entities and derives, for each one, the attributes and relationships it has
 * through inheritance, so lookups by entity and key are map finds. Each addEntity stamps the
 * entity's name on its relationships and then rebuilds the derived tables for every entity, so
 * entities may be added in any order, a child before its parent included. The derived tables hold
 * pointers into the entity map, so vectors and descriptions handed out stay valid only until the
 * next addEntity. The join-table helpers turn a many-to-many pair into one table name and a fixed
 * split of its two columns.
 */
#include "platform/store/ObjectModel.h"

void ObjectModel::addEntity(EntityDescription entity)
{
    // The source is set here rather than taken from the caller, because inverseOf, validate and
    // the join-table names all read it. A later entity of the same name replaces this one.
    for (auto& relationship : entity.relationships)
        relationship.source = entity.name;
    std::string name = entity.name;
    m_entities[name] = std::move(entity);
    // Every entity is rebuilt, not just this one: children inherit what this entity adds, and a
    // replaced entity's old descriptions are gone.
    collectMembers();
}

void ObjectModel::collectMembers()
{
    m_members.clear();
    for (auto& [name, entity] : m_entities) {
        Members& members = m_members[name];
        for (auto* e : lineage(name)) {
            for (auto& attribute : e->attributes) {
                // emplace keeps an existing entry, so a child that redeclares a parent's attribute
                // name gets the parent's slot. Example: parent [id, title] and child [title, size]
                // give four attributes, attributeSlot {id:0, title:1, size:3} and slotOfAttribute
                // [0, 1, 1, 3].
                auto slot = members.attributeSlot.emplace(attribute.name, members.attributes.size()).first;
                members.slotOfAttribute.push_back(slot->second);
                members.attributes.push_back(&attribute);
            }
            for (auto& relationship : e->relationships) {
                members.relationships.push_back(&relationship);
                // As with attributes, the first relationship of a name, the top-most ancestor's,
                // is the one found by name.
                members.relationshipByName.emplace(relationship.name, &relationship);
            }
        }
    }
}

std::string ObjectModel::validate() const
{
    for (auto& [name, entity] : m_entities) {
        if (!entity.parent.empty() && !m_entities.count(entity.parent))
            return name + ": unknown parent " + entity.parent;
        for (auto& relationship : entity.relationships) {
            if (!m_entities.count(relationship.destination))
                return name + "." + relationship.name + ": unknown destination";
            const RelationshipDescription* inverse = inverseOf(relationship);
            if (!inverse)
                return name + "." + relationship.name + ": no inverse";
            // The inverse may point at this entity or at any ancestor of it, but it must name this
            // relationship back.
            if (!isKindOf(name, inverse->destination) || inverse->inverse != relationship.name)
                return name + "." + relationship.name + ": inverse does not point back";
            // The inverse must be the destination's own, not one it inherits, so that the name
            // joinTable builds from the inverse's source matches the destination this side uses.
            if (relationship.toMany && inverse->toMany && inverse->source != relationship.destination)
                return name + "." + relationship.name + ": a many-to-many inverse must be declared on the destination";
            if (!relationship.toMany && !inverse->toMany)
                return name + "." + relationship.name + ": one-to-one relationships are not supported";
        }
    }
    return {};
}

const EntityDescription* ObjectModel::entity(const std::string& name) const
{
    auto it = m_entities.find(name);
    return it == m_entities.end() ? nullptr : &it->second;
}

std::vector<const EntityDescription*> ObjectModel::entities() const
{
    std::vector<const EntityDescription*> result;
    for (auto& [name, entity] : m_entities)
        result.push_back(&entity);
    return result;
}

const EntityDescription* ObjectModel::rootOf(const std::string& name) const
{
    // Gives nullptr for an unknown name or when a parent along the way is missing.
    const EntityDescription* current = entity(name);
    // The depth bound keeps a parent cycle, a model error, from looping.
    for (size_t depth = 0; current && !current->parent.empty() && depth < m_entities.size(); ++depth)
        current = entity(current->parent);
    return current;
}

bool ObjectModel::isKindOf(const std::string& name, const std::string& ancestor) const
{
    const EntityDescription* current = entity(name);
    // An entity is a kind of itself, since it is checked at depth 0. An unknown name or a missing
    // parent gives false.
    for (size_t depth = 0; current && depth <= m_entities.size(); ++depth) {
        if (current->name == ancestor)
            return true;
        if (current->parent.empty())
            return false;
        current = entity(current->parent);
    }
    return false;
}

std::vector<std::string> ObjectModel::family(const std::string& name) const
{
    std::vector<std::string> result;
    // Every entity is tested against `name`, so the result includes `name` itself and comes in
    // name order.
    for (auto& [other, entity] : m_entities) {
        if (isKindOf(other, name))
            result.push_back(other);
    }
    return result;
}

std::vector<const EntityDescription*> ObjectModel::lineage(const std::string& name) const
{
    std::vector<const EntityDescription*> chain;
    // Inserting at the front puts the top ancestor first. The size bound ends a parent cycle, and
    // a missing parent ends the chain at the last entity found.
    for (const EntityDescription* current = entity(name); current && chain.size() <= m_entities.size();
         current = current->parent.empty() ? nullptr : entity(current->parent))
        chain.insert(chain.begin(), current);
    return chain;
}

const ObjectModel::Members* ObjectModel::members(const std::string& name) const
{
    auto found = m_members.find(name);
    return found == m_members.end() ? nullptr : &found->second;
}

const std::vector<const AttributeDescription*>& ObjectModel::attributesOf(const std::string& name) const
{
    static const std::vector<const AttributeDescription*> none;
    const Members* found = members(name);
    return found ? found->attributes : none;
}

const std::vector<const RelationshipDescription*>& ObjectModel::relationshipsOf(const std::string& name) const
{
    static const std::vector<const RelationshipDescription*> none;
    const Members* found = members(name);
    return found ? found->relationships : none;
}

const AttributeDescription* ObjectModel::attribute(const std::string& entityName, const std::string& key) const
{
    const Members* entityMembers = members(entityName);
    if (!entityMembers)
        return nullptr;
    auto slot = entityMembers->slotOf(key);
    // For a redeclared name, this is the parent's description, the one at the first slot.
    return slot ? entityMembers->attributes[*slot] : nullptr;
}

const RelationshipDescription* ObjectModel::relationship(const std::string& entityName, const std::string& key) const
{
    const Members* entityMembers = members(entityName);
    if (!entityMembers)
        return nullptr;
    auto found = entityMembers->relationshipByName.find(key);
    return found == entityMembers->relationshipByName.end() ? nullptr : found->second;
}

const RelationshipDescription* ObjectModel::inverseOf(const RelationshipDescription& relationship) const
{
    // The call is qualified because the parameter shadows the member function.
    return this->relationship(relationship.destination, relationship.inverse);
}

bool ObjectModel::isManyToMany(const RelationshipDescription& relationship) const
{
    const RelationshipDescription* inverse = inverseOf(relationship);
    return relationship.toMany && inverse && inverse->toMany;
}

namespace {

// The side of a many-to-many pair that names the join table and owns its column "a".
bool isFirstOfPair(const RelationshipDescription& relationship)
{
    // Both sides of a pair compare the same two strings from opposite ends. Example: Book.tags
    // with inverse Tag.books tests "Book.tags" < "Tag.books", which is true, so the Book side is
    // first; Tag.books tests the reverse, which is false.
    return relationship.source + "." + relationship.name < relationship.destination + "." + relationship.inverse;
}

}

std::string ObjectModel::joinTable(const RelationshipDescription& relationship)
{
    std::string mine = relationship.source + "_" + relationship.name;
    std::string theirs = relationship.destination + "_" + relationship.inverse;
    // Both sides give one name. For the pair above, Book.tags yields J_Book_tags_Tag_books
    // directly, and Tag.books swaps its parts into the same name.
    return "J_" + (isFirstOfPair(relationship) ? mine + "_" + theirs : theirs + "_" + mine);
}

std::string ObjectModel::joinOwnerColumn(const RelationshipDescription& relationship)
{
    // Book.tags owns column a and targets b, while Tag.books owns b and targets a, so one join row
    // serves both directions.
    return isFirstOfPair(relationship) ? "a" : "b";
}

std::string ObjectModel::joinTargetColumn(const RelationshipDescription& relationship)
{
    return isFirstOfPair(relationship) ? "b" : "a";
}
