#pragma once

// The photo viewer's ordered pictures: the photo source the browser pages through and the
// model it shows, always loaded. Each photo knows the set and its position; removing one
// renumbers the photos after it so that a photo's index stays its position.

#include "Classes/PhotoViewer/Photo.h"

#include <vector>

class PhotoSet : public PhotoSource {
public:
    // The photos learn their set once it is shared: call adoptPhotos() after making it with
    // std::make_shared (create() does both).
    PhotoSet(const std::string& title, std::vector<std::shared_ptr<Photo>> photos);
    static std::shared_ptr<PhotoSet> create(const std::string& title, std::vector<std::shared_ptr<Photo>> photos);
    void adoptPhotos();

    bool isLoading() const override { return false; }
    bool isLoaded() const override { return true; }

    std::string title() const override { return m_title; }
    void setTitle(const std::string& title) { m_title = title; }
    const std::vector<std::shared_ptr<Photo>>& photos() const { return m_photos; }
    void setPhotos(std::vector<std::shared_ptr<Photo>> photos) { m_photos = std::move(photos); }

    int numberOfPhotos() const override { return int(m_photos.size()); }
    int maxPhotoIndex() const override { return numberOfPhotos() - 1; }
    std::shared_ptr<PhotoItem> photoAtIndex(int index) const override;
    void removePhotoAtIndex(int index);

private:
    std::string m_title;
    std::vector<std::shared_ptr<Photo>> m_photos;
};
