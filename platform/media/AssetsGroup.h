#pragma once

// An album of the photo library: one folder, its pictures and videos as they were when the
// library listed it. A filter narrows what the album counts and enumerates; the album keeps
// the assets it has handed out, so a thumbnail is made once per album.
//
// Enumeration is synchronous on the calling thread (the picker's grid runs it in the
// background); the filter is set on the main thread before enumerating.

#include "platform/media/Asset.h"
#include "platform/media/AssetsFilter.h"
#include "platform/ui/Image.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AssetsGroup {
public:
    // Group types, as a mask for AssetsLibrary::enumerateGroupsWithTypes.
    enum Type : unsigned {
        TypeAlbum = 1u << 1,
        TypeSavedPhotos = 1u << 4,
        TypeAll = 0xFFFFFFFFu,
    };

    struct Entry {
        std::string fileName;
        AssetType type { AssetType::Unknown };
    };

    AssetsGroup(std::string path, Type type, std::vector<Entry> entries);

    std::string name() const;
    const std::string& path() const { return m_path; }
    Type type() const { return m_type; }

    AssetsFilter assetsFilter() const { return m_filter; }
    void setAssetsFilter(AssetsFilter filter) { m_filter = filter; }
    // Under the current filter.
    int numberOfAssets() const;
    // The thumbnail of the album's last asset under the filter; a null image when it has none.
    Image posterImage() const;

    // Calls `block` with each asset under the filter in album order and its index, then once
    // with nullptr and -1. Setting `stop` ends the enumeration (the closing call still comes).
    using AssetBlock = std::function<void(const std::shared_ptr<Asset>& asset, int index, bool& stop)>;
    void enumerateAssetsUsingBlock(const AssetBlock& block) const;

private:
    bool passesFilter(const Entry& entry) const;
    std::shared_ptr<Asset> assetAt(size_t entryIndex) const;

    std::string m_path;
    Type m_type;
    std::vector<Entry> m_entries;
    AssetsFilter m_filter { AssetsFilter::AllAssets };
    mutable std::mutex m_mutex;
    mutable std::vector<std::shared_ptr<Asset>> m_assets;
};
