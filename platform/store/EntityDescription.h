#pragma once

// What the object store knows of one entity: its attributes (with their defaults), its
// relationships, and the record class that stands for its rows. An entity may name a parent:
// the family shares the parent's table, and each row records its own entity name, so a
// relationship to the parent can hold members of any entity of the family.

#include "platform/core/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ManagedObject;

enum class AttributeType { String, Integer, Double, Boolean };

struct AttributeDescription {
    std::string name;
    AttributeType type { AttributeType::String };
    // The value of a new record and of a row written before the attribute existed.
    Value defaultValue {};
    // Looked up often enough (by value) to deserve an index.
    bool indexed { false };
};

struct RelationshipDescription {
    std::string name;
    std::string destination;
    // The relationship on the destination that points back; every relationship has one, so
    // both ends stay in step.
    std::string inverse;
    bool toMany { false };
    // The entity that declares it; filled in by ObjectModel::addEntity.
    std::string source {};
};

struct EntityDescription {
    std::string name;
    std::string parent;
    std::vector<AttributeDescription> attributes;
    std::vector<RelationshipDescription> relationships;
    // Makes the record object of a row; a plain ManagedObject when unset.
    std::function<std::shared_ptr<ManagedObject>()> makeObject {};

    const AttributeDescription* attribute(const std::string& key) const;
    const RelationshipDescription* relationship(const std::string& key) const;
};
