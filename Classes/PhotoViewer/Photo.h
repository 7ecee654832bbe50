#pragma once

// One vault picture as the photo browser sees it: its caption (the file name without its
// extension), the address of its file, its size in points and its place in the set that
// holds it. Vault pictures have only the large version.

#include "platform/media/PhotoSource.h"

#include <climits>

class Photo : public PhotoItem {
public:
    static constexpr int kNoIndex = INT_MAX;

    Photo(const std::string& caption, const std::string& urlLarge, const std::string& urlSmall,
        const std::string& urlThumb, const QSizeF& size);

    std::string caption() const override { return m_caption; }
    void setCaption(const std::string& caption) { m_caption = caption; }
    const std::string& urlLarge() const { return m_urlLarge; }
    void setUrlLarge(const std::string& url) { m_urlLarge = url; }
    const std::string& urlSmall() const { return m_urlSmall; }
    void setUrlSmall(const std::string& url) { m_urlSmall = url; }
    const std::string& urlThumb() const { return m_urlThumb; }
    void setUrlThumb(const std::string& url) { m_urlThumb = url; }
    std::shared_ptr<PhotoSource> photoSource() const override { return m_photoSource.lock(); }
    void setPhotoSource(std::weak_ptr<PhotoSource> source) { m_photoSource = std::move(source); }
    QSizeF size() const override { return m_size; }
    void setSize(const QSizeF& size) { m_size = size; }
    int index() const override { return m_index; }
    void setIndex(int index) { m_index = index; }

    // Large and medium give the large address, small and thumbnail their own; other
    // versions nothing.
    std::string URLForVersion(int version) const override;

private:
    std::string m_caption;
    std::string m_urlLarge;
    std::string m_urlSmall;
    std::string m_urlThumb;
    std::weak_ptr<PhotoSource> m_photoSource;
    QSizeF m_size;
    int m_index { kNoIndex };
};
