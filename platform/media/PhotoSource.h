#pragma once

// What the photo browser asks of a picture and of the ordered set it belongs to. A set is
// also the browser's model (RequestModel). Versions name the sizes a picture may be offered
// in; a picture answers an empty address for a version it does not have.

#include "platform/ui/RequestModel.h"

#include <QSizeF>

#include <memory>
#include <optional>
#include <string>

enum class PhotoVersion { None = 0, Large = 1, Medium = 2, Small = 3, Thumbnail = 4 };

class PhotoSource;

class PhotoItem {
public:
    virtual ~PhotoItem() = default;
    virtual std::shared_ptr<PhotoSource> photoSource() const = 0;
    virtual int index() const = 0;
    virtual QSizeF size() const = 0;
    virtual std::string caption() const = 0;
    virtual std::string URLForVersion(int version) const = 0;
};

class PhotoSource : public RequestModel {
public:
    virtual std::string title() const = 0;
    virtual int numberOfPhotos() const = 0;
    virtual int maxPhotoIndex() const = 0;
    // Null outside 0 ... numberOfPhotos() - 1.
    virtual std::shared_ptr<PhotoItem> photoAtIndex(int index) const = 0;
    // An address that opens this source's thumbnail grid, for a source that has one; most
    // have none and the browser makes the grid itself.
    virtual std::optional<std::string> URLValueForThumbnails() const { return std::nullopt; }
};
