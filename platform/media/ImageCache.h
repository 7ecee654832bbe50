#pragma once

// The photo browser's memory image cache: decoded pictures by key (an address, with a suffix
// for reduced versions), evicted least recently used first once their pixels pass a byte
// budget. It never writes to disk: pictures from the vault must not leave it. A memory
// warning empties it.
//
// Main thread only.

#include "platform/core/NotificationCenter.h"

#include <QImage>

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

class ImageCache {
public:
    static constexpr size_t defaultCostLimit = 128u * 1024 * 1024;

    static ImageCache& shared();
    explicit ImageCache(size_t costLimit = defaultCostLimit);

    // A null image when the key is not cached. A hit counts as a use.
    QImage imageForKey(const std::string& key);
    bool hasImageForKey(const std::string& key) const { return m_index.count(key) != 0; }
    // Stores the picture (replacing one under the same key) and evicts the least recently
    // used ones beyond the budget. A picture larger than the whole budget is not kept.
    void storeImage(const QImage& image, const std::string& key);
    void removeImageForKey(const std::string& key);
    void removeAll();

    size_t totalCost() const { return m_totalCost; }
    size_t costLimit() const { return m_costLimit; }
    void setCostLimit(size_t limit);
    size_t count() const { return m_entries.size(); }

    static size_t costOf(const QImage& image) { return size_t(image.sizeInBytes()); }

private:
    struct Entry {
        std::string key;
        QImage image;
    };
    void evict();

    std::list<Entry> m_entries; // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
    size_t m_totalCost { 0 };
    size_t m_costLimit;
    NotificationObserver m_memoryWarning;
};
