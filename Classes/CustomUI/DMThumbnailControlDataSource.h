#pragma once

// Where the thumbnail grid gets its items and how many go in a row.

#include <memory>

class BaseEntity;
class DMThumbnailControl;

class DMThumbnailControlDataSource {
public:
    virtual ~DMThumbnailControlDataSource() = default;

    virtual int numberOfItemsInRowInDMThumbnailControl(DMThumbnailControl& control) = 0;
    virtual int numberOfItemsInDMThumbnailControl(DMThumbnailControl& control) = 0;
    virtual std::shared_ptr<BaseEntity> itemForIndex(int index, DMThumbnailControl& inDMThumbnailControl) = 0;
};
