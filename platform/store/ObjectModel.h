#pragma once

// The object store's schema: the entities and the model's version. The version goes into the
// store file (SQLite's user_version); a file of an older version is brought up to date when it
// opens by adding what the newer model has, a file of a newer version is refused.
//
// Attributes and relationships are inherited from the parent entity. The model is checked
// once when it is finished (`validate`): unknown parents or destinations and missing inverses
// are programming errors reported there.

#include "platform/store/EntityDescription.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ObjectModel {
public:
    explicit ObjectModel(int version)
        : m_version(version)
    {
    }

    // Its lookup tables point into its own entities: moved, never copied.
    ObjectModel(const ObjectModel&) = delete;
    ObjectModel& operator=(const ObjectModel&) = delete;
    ObjectModel(ObjectModel&&) = default;
    ObjectModel& operator=(ObjectModel&&) = default;

    int version() const { return m_version; }

    void addEntity(EntityDescription entity);
    // Empty when the model is sound, else what is wrong.
    std::string validate() const;

    const EntityDescription* entity(const std::string& name) const;
    std::vector<const EntityDescription*> entities() const;
    // The entity whose table holds the rows of `name` (the top of its family).
    const EntityDescription* rootOf(const std::string& name) const;
    // `name` and every entity below it.
    std::vector<std::string> family(const std::string& name) const;
    bool isKindOf(const std::string& name, const std::string& ancestor) const;

    // What every entity has with its inheritance, asked for on each value an object gets or
    // sets: worked out again whenever an entity is added, so a finished model only looks up.
    struct Members {
        std::vector<const AttributeDescription*> attributes;
        std::vector<const RelationshipDescription*> relationships;
        // A record keeps its values in one slot per entry of `attributes`; a name maps to the
        // slot of its first attribute, as a parent's attribute comes before the child's.
        std::map<std::string, size_t, std::less<>> attributeSlot;
        // The slot of each entry of `attributes`, by position.
        std::vector<size_t> slotOfAttribute;
        std::map<std::string, const RelationshipDescription*, std::less<>> relationshipByName;

        std::optional<size_t> slotOf(std::string_view key) const
        {
            auto found = attributeSlot.find(key);
            return found == attributeSlot.end() ? std::nullopt : std::optional<size_t>(found->second);
        }
    };
    // nullptr for an entity the model lacks.
    const Members* members(const std::string& name) const;

    // Own and inherited attributes and relationships, parents' first.
    const std::vector<const AttributeDescription*>& attributesOf(const std::string& name) const;
    const std::vector<const RelationshipDescription*>& relationshipsOf(const std::string& name) const;
    const AttributeDescription* attribute(const std::string& entity, const std::string& key) const;
    const RelationshipDescription* relationship(const std::string& entity, const std::string& key) const;
    const RelationshipDescription* inverseOf(const RelationshipDescription& relationship) const;

    // Where relationships live in the tables: a to-one (whose inverse is to-many) is a column
    // of its entity's table; a to-many whose inverse is to-many is a row of a join table with
    // the columns "a" and "b"; a to-many whose inverse is to-one has no storage of its own.
    // One-to-one pairs are not supported.
    bool isManyToMany(const RelationshipDescription& relationship) const;
    static std::string joinTable(const RelationshipDescription& relationship);
    // The join table's column holding the owner of `relationship` ("a" or "b").
    static std::string joinOwnerColumn(const RelationshipDescription& relationship);
    static std::string joinTargetColumn(const RelationshipDescription& relationship);

private:
    // The entity and its ancestors, the top first.
    std::vector<const EntityDescription*> lineage(const std::string& name) const;

    void collectMembers();

    int m_version { 1 };
    std::map<std::string, EntityDescription> m_entities;
    std::map<std::string, Members, std::less<>> m_members;
};
