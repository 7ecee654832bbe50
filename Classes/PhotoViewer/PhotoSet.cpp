/*
 * Keeps photos in order, each linked back to the set and numbered by position; create() links them
 * once the set is shared, and removal renumbers those after the gap.
 */
#include "Classes/PhotoViewer/PhotoSet.h"

PhotoSet::PhotoSet(const std::string& title, std::vector<std::shared_ptr<Photo>> photos)
    : m_title(title)
    , m_photos(std::move(photos))
{
}

std::shared_ptr<PhotoSet> PhotoSet::create(const std::string& title, std::vector<std::shared_ptr<Photo>> photos)
{
    auto set = std::make_shared<PhotoSet>(title, std::move(photos));
    set->adoptPhotos();
    return set;
}

void PhotoSet::adoptPhotos()
{
    // shared_from_this works only once a shared_ptr owns the set, so the constructor cannot do
    // this.
    auto self = std::static_pointer_cast<PhotoSource>(shared_from_this());
    for (size_t position = 0; position < m_photos.size(); ++position) {
        m_photos[position]->setPhotoSource(self);
        m_photos[position]->setIndex(int(position));
    }
}

std::shared_ptr<PhotoItem> PhotoSet::photoAtIndex(int index) const
{
    // A negative index cast to unsigned becomes huge, so one test rejects both ends.
    if (unsigned(index) >= m_photos.size())
        return nullptr;
    return m_photos[size_t(index)];
}

void PhotoSet::removePhotoAtIndex(int index)
{
    if (unsigned(index) >= m_photos.size())
        return;
    m_photos.erase(m_photos.begin() + index);
    // A photo's index is how the browser finds its page again.
    for (size_t position = size_t(index); position < m_photos.size(); ++position)
        m_photos[position]->setIndex(int(position));
}
