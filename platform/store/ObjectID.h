#pragma once

// The identity of a record: its entity and the key of its row. Keys are permanent from the
// moment a record is inserted (the store hands out keys before the row is written), so a
// record's identifier, and what is named after it, never changes when it is saved.

#include <cstdint>
#include <string>

struct ObjectID {
    std::string entityName;
    // The store's own identifier, so identifiers of two stores never read alike.
    std::string storeIdentifier;
    int64_t key { 0 };

    // "/<entity>/p<key>".
    std::string uriPath() const { return "/" + entityName + "/p" + std::to_string(key); }
    // "qvstore://<store identifier>/<entity>/p<key>".
    std::string uriRepresentation() const { return "qvstore://" + storeIdentifier + uriPath(); }

    bool operator==(const ObjectID&) const = default;
};
