/*
 * Keeps decoded pictures in a list ordered by last use, with a key-to-iterator index, so a lookup,
 * a move to the front and an erase each take constant time; m_totalCost holds the summed pixel
 * bytes, and evict drops entries from the back until that sum is within the limit.
 */
#include "platform/media/ImageCache.h"

#include "platform/ui/Application.h"

ImageCache& ImageCache::shared()
{
    static ImageCache cache;
    return cache;
}

ImageCache::ImageCache(size_t costLimit)
    : m_costLimit(costLimit)
{
    m_memoryWarning = NotificationCenter::defaultCenter().addObserver(Application::didReceiveMemoryWarningNotification,
        [this](const Notification&) { removeAll(); });
}

QImage ImageCache::imageForKey(const std::string& key)
{
    auto found = m_index.find(key);
    if (found == m_index.end())
        return {};
    // splice moves the node to the front without invalidating the iterator kept in m_index.
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return found->second->image;
}

void ImageCache::storeImage(const QImage& image, const std::string& key)
{
    // Removing first keeps m_totalCost right on replacement, and a refused image still drops the
    // old one under its key.
    removeImageForKey(key);
    if (image.isNull() || costOf(image) > m_costLimit)
        return;
    m_entries.push_front({ key, image });
    m_index[key] = m_entries.begin();
    m_totalCost += costOf(image);
    evict();
}

void ImageCache::removeImageForKey(const std::string& key)
{
    auto found = m_index.find(key);
    if (found == m_index.end())
        return;
    m_totalCost -= costOf(found->second->image);
    m_entries.erase(found->second);
    m_index.erase(found);
}

void ImageCache::removeAll()
{
    m_entries.clear();
    m_index.clear();
    m_totalCost = 0;
}

void ImageCache::setCostLimit(size_t limit)
{
    m_costLimit = limit;
    evict();
}

void ImageCache::evict()
{
    // Example: limit 100, entries 60 (newest) and 50 (oldest), total 110: the 50 goes, leaving 60.
    while (m_totalCost > m_costLimit && !m_entries.empty()) {
        auto& last = m_entries.back();
        m_totalCost -= costOf(last.image);
        m_index.erase(last.key);
        m_entries.pop_back();
    }
}
