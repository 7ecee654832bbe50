#pragma once

#include <memory>

class PhotoItem;
class ThumbsViewController;

// Told which picture of the thumbnail grid the user chose. The grid opens nothing by itself:
// what a choice leads to is the delegate's.
class ThumbsViewControllerDelegate {
public:
    virtual ~ThumbsViewControllerDelegate() = default;
    virtual void thumbsViewControllerDidSelectPhoto(ThumbsViewController& controller, const std::shared_ptr<PhotoItem>& photo) = 0;
};
