#pragma once

// Where the list control gets its items: always folders (Directory) or files (File).

#include <memory>

class BaseEntity;

class DMListControlDataSource {
public:
    virtual ~DMListControlDataSource() = default;

    virtual int numberOfItems() = 0;
    virtual std::shared_ptr<BaseEntity> itemForIndex(int index) = 0;
};
