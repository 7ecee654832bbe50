#pragma once

// One row of the picker's grid: up to four tiles at x 4, 83, 162 and 241. The tiles belong to
// the grid; a reused cell gives up the tiles of its previous row.

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <vector>

class ZKPAsset;

class ZKPAssetCell : public TableViewCell {
public:
    static constexpr double firstTileX = 4;
    static constexpr double tileTop = 2;
    static constexpr double tileStep = 79;

    ZKPAssetCell(const std::vector<std::shared_ptr<ZKPAsset>>& assets, const std::string& reuseIdentifier);

    const std::vector<std::shared_ptr<ZKPAsset>>& rowAssets() const { return m_rowAssets; }
    void setAssets(const std::vector<std::shared_ptr<ZKPAsset>>& assets);

    void layoutSubviews() override;

private:
    std::vector<std::shared_ptr<ZKPAsset>> m_rowAssets;
};
