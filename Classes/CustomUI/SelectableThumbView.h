#pragma once

// One tile of the thumbnail grid: a video shows its thumbnail with a dark band, a camera icon
// and its duration; a picture shows only its thumbnail; any other item shows a smaller image
// over its display name. A selected tile shows the selection cover over everything.

#include "platform/ui/View.h"

#include <memory>

class BaseEntity;
class ImageView;
class Label;

class SelectableThumbView : public View {
public:
    static constexpr double kBandHeight = 18;
    static constexpr double kNameHeight = 20;

    SelectableThumbView(const QRectF& frame, std::shared_ptr<BaseEntity> entity);

    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected);
    // Shows the entity's thumbnail (and a video's duration) as they are now.
    void refreshThumbnail();
    const std::shared_ptr<BaseEntity>& entity() const { return m_entity; }

    // Tests and the grid read these.
    const std::shared_ptr<View>& coverView() const { return m_coverView; }
    const std::shared_ptr<ImageView>& thumbnailView() const { return m_thumbnailView; }
    const std::shared_ptr<Label>& lblTime() const { return m_lblTime; }

private:
    std::shared_ptr<ImageView> m_thumbnailView;
    std::shared_ptr<View> m_coverView;
    std::shared_ptr<Label> m_lblTime;
    bool m_isSelected { false };
    std::shared_ptr<BaseEntity> m_entity;
};
