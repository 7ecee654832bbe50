/*
 * Keeps converted PDFs in one shared in-memory list ordered by use, keyed by the file-version
 * strings that versionKey builds. A hit in find moves to the front. insert replaces any entry with
 * the same key, puts the new one first, then drops entries from the back until the byte total
 * fits.
 */
#include "platform/web/ConvertedDocumentCache.h"

#include <sys/stat.h>

ConvertedDocumentCache& ConvertedDocumentCache::shared()
{
    static ConvertedDocumentCache cache;
    return cache;
}

std::string ConvertedDocumentCache::versionKey(const std::string& path)
{
    struct stat status {};
    // A missing file, or one that is not a regular file, gives an empty key, and insert refuses
    // empty keys.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + ":" + std::to_string(status.st_size) + ":"
        + std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec) + ":"
        + std::to_string(status.st_ctim.tv_sec) + "." + std::to_string(status.st_ctim.tv_nsec) + ":" + path;
}

std::optional<QByteArray> ConvertedDocumentCache::find(const std::string& key)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->key == key) {
            // Moves the hit to the front without copying it.
            m_entries.splice(m_entries.begin(), m_entries, it);
            return m_entries.front().pdf;
        }
    }
    return std::nullopt;
}

void ConvertedDocumentCache::insert(const std::string& key, QByteArray pdf)
{
    // A PDF larger than the whole capacity is not kept.
    if (key.empty() || pdf.size() > capacityBytes)
        return;
    std::erase_if(m_entries, [&](const Entry& entry) {
        if (entry.key != key)
            return false;
        m_size -= entry.pdf.size();
        return true;
    });
    m_size += pdf.size();
    m_entries.push_front({ key, std::move(pdf) });
    // The new front entry fits on its own, so eviction stops before removing it.
    while (m_size > capacityBytes) {
        m_size -= m_entries.back().pdf.size();
        m_entries.pop_back();
    }
}

void ConvertedDocumentCache::clear()
{
    m_entries.clear();
    m_size = 0;
}
