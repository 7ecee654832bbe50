/*
 * Holds one album's entry list and makes each entry's Asset on first use under a mutex, so every
 * caller of an entry shares one Asset and its cached thumbnail. The filter applies whenever the
 * album counts, enumerates or picks a poster.
 */
#include "platform/media/AssetsGroup.h"

#include "platform/core/FileSystem.h"

AssetsGroup::AssetsGroup(std::string path, Type type, std::vector<Entry> entries)
    : m_path(std::move(path))
    , m_type(type)
    , m_entries(std::move(entries))
    , m_assets(m_entries.size())
{
}

std::string AssetsGroup::name() const
{
    return FileSystem::lastPathComponent(m_path);
}

bool AssetsGroup::passesFilter(const Entry& entry) const
{
    switch (m_filter) {
    case AssetsFilter::AllPhotos:
        return entry.type == AssetType::Photo;
    case AssetsFilter::AllVideos:
        return entry.type == AssetType::Video;
    case AssetsFilter::AllAssets:
        break;
    }
    // AllAssets admits photos and videos only, never Unknown.
    return entry.type != AssetType::Unknown;
}

int AssetsGroup::numberOfAssets() const
{
    // Counted again on each call, so this is linear in the number of entries.
    int count = 0;
    for (const Entry& entry : m_entries)
        count += passesFilter(entry) ? 1 : 0;
    return count;
}

// `entryIndex` indexes m_entries, not the filtered order. The lock makes two threads asking for
// one entry get the same Asset.
std::shared_ptr<Asset> AssetsGroup::assetAt(size_t entryIndex) const
{
    std::lock_guard lock(m_mutex);
    auto& asset = m_assets[entryIndex];
    if (!asset)
        asset = std::make_shared<Asset>(FileSystem::join(m_path, m_entries[entryIndex].fileName), m_entries[entryIndex].type);
    return asset;
}

Image AssetsGroup::posterImage() const
{
    // Walks from the end; the post-decrement test also ends at once for an empty album.
    for (size_t i = m_entries.size(); i-- > 0;) {
        if (passesFilter(m_entries[i]))
            return assetAt(i)->thumbnail();
    }
    return {};
}

void AssetsGroup::enumerateAssetsUsingBlock(const AssetBlock& block) const
{
    bool stop = false;
    int index = 0;
    // `index` counts only entries that pass, so it is the position under the filter; `stop` is
    // read after each call.
    for (size_t i = 0; i < m_entries.size() && !stop; ++i) {
        if (passesFilter(m_entries[i]))
            block(assetAt(i), index++, stop);
    }
    // The closing call gets the same `stop` variable, which may already be true.
    block(nullptr, -1, stop);
}
