#pragma once

// One libplist node tree, owned, and its conversion to and from Value. PropertyList and the
// keyed archiver build on it; the archiver needs it for the one thing Value cannot say: a
// dictionary whose keys keep the order they were added in (libplist keeps insertion order
// in both the XML and the binary output).

#include "platform/core/PropertyList.h"
#include "platform/core/Value.h"

#include <optional>
#include <string>

#include <plist/plist.h>

class PlistTree {
public:
    PlistTree() = default;
    explicit PlistTree(plist_t node)
        : m_node(node)
    {
    }
    ~PlistTree();
    PlistTree(PlistTree&& other) noexcept;
    PlistTree& operator=(PlistTree&& other) noexcept;
    PlistTree(const PlistTree&) = delete;
    PlistTree& operator=(const PlistTree&) = delete;

    static PlistTree dictionary();
    // An empty tree (and a log line) when the value holds a null, which property lists
    // cannot store.
    static PlistTree fromValue(const Value& value);
    // Parses either format after PropertyListScanner has looked at the bytes.
    static PlistTree parse(const uint8_t* bytes, size_t size);

    bool isEmpty() const { return !m_node; }
    plist_t node() const { return m_node; }

    // Adds to a dictionary tree, after the keys already there; an existing key keeps its place.
    void setItem(const std::string& key, PlistTree item);

    // Nullopt (and a log line) for node types Value has no counterpart of.
    std::optional<Value> toValue() const;
    Value::Data serialize(PropertyList::Format format) const;

private:
    plist_t m_node { nullptr };
};
