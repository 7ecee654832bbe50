#pragma once

// What a fetch asks of the object store: records of an entity (and of the entities below it)
// matching a predicate, in the order of the sort descriptors.

#include "platform/store/Predicate.h"

#include <string>
#include <vector>

struct SortDescriptor {
    enum class Comparison {
        Plain,
        // Case-insensitive, by the user's locale (strings only).
        LocalizedCaseInsensitive,
    };
    std::string key;
    bool ascending { true };
    Comparison comparison { Comparison::Plain };
};

struct FetchRequest {
    std::string entityName;
    Predicate predicate {};
    std::vector<SortDescriptor> sortDescriptors {};
};
