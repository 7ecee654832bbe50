/*
 * Stores a photo's caption, addresses and size, and maps a version number to one address.
 */
#include "Classes/PhotoViewer/Photo.h"

Photo::Photo(const std::string& caption, const std::string& urlLarge, const std::string& urlSmall,
    const std::string& urlThumb, const QSizeF& size)
    : m_caption(caption)
    , m_urlLarge(urlLarge)
    , m_urlSmall(urlSmall)
    , m_urlThumb(urlThumb)
    , m_size(size)
{
}

std::string Photo::URLForVersion(int version) const
{
    // A number naming no listed version reaches the default and gives an empty string.
    switch (PhotoVersion(version)) {
    case PhotoVersion::Large:
    case PhotoVersion::Medium:
        return m_urlLarge;
    case PhotoVersion::Small:
        return m_urlSmall;
    case PhotoVersion::Thumbnail:
        return m_urlThumb;
    default:
        return {};
    }
}
