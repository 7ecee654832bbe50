#include "platform/store/EntityDescription.h"

// Linear searches of this entity's own lists, giving the first member of the name or nullptr; the
// parent's attributes and relationships are not searched.
const AttributeDescription* EntityDescription::attribute(const std::string& key) const
{
    for (auto& attribute : attributes) {
        if (attribute.name == key)
            return &attribute;
    }
    return nullptr;
}

const RelationshipDescription* EntityDescription::relationship(const std::string& key) const
{
    for (auto& relationship : relationships) {
        if (relationship.name == key)
            return &relationship;
    }
    return nullptr;
}
