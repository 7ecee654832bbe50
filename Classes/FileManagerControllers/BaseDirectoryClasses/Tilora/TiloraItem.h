#pragma once

// One icon of the App Vault grid: an 80 by 90 point control standing for one vaulted
// application, named by its application identifier. It shows a placeholder with a spinner
// until the helper has sent the icon, the display name below, and a close box while the grid
// is in editing mode. It animates its own lifting while dragged and its own removal once the
// user has confirmed it.
//
// The grid frames the item, builds its subviews once (layoutItem), receives its control
// events and is its delegate. Touches are passed on to the next responder after the control
// has handled them, so that the grid sees the moves of a drag that began on an item.
//
// The icon comes from the helper client's cache, or is fetched on the global queue and handed
// back on the main thread; an item that is gone by then is simply not told.

#include "platform/ui/Control.h"

#include <memory>
#include <optional>
#include <string>

class ActivityIndicatorView;
class Button;
class Image;
class ImageView;
class Label;
class TiloraItemDelegate;

class TiloraItem : public Control {
public:
    static constexpr double itemWidth = 80;
    static constexpr double itemHeight = 90;
    static constexpr double liftedScale = 1.4;
    static constexpr double liftedAlpha = 0.7;
    static constexpr double liftDuration = 0.1;
    static constexpr double removeDuration = 0.1;
    static constexpr double iconFadeDuration = 0.2;

    // initWithAppId: nothing but the hidden close box is built until layoutItem.
    explicit TiloraItem(std::string appId);
    ~TiloraItem() override;

    const std::string& appId() const { return m_appId; }
    // The display name, asked of the helper the first time; a missing answer is asked again.
    std::string displayName();

    std::shared_ptr<TiloraItemDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TiloraItemDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::shared_ptr<Button>& closeButton() const { return m_closeButton; }
    const std::shared_ptr<ImageView>& itemPlace() const { return m_itemPlace; }
    const std::shared_ptr<ImageView>& itemImage() const { return m_itemImage; }
    const std::shared_ptr<ActivityIndicatorView>& scrollingWheel() const { return m_scrollingWheel; }
    const std::shared_ptr<Label>& nameLabel() const { return m_nameLabel; }

    void layoutItem();
    void setIcon(const Image& image);
    // The close box's action: asks before removing.
    void closeItem();

    bool dragging() const { return m_dragging; }
    void setDragging(bool dragging);

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

private:
    void fetchIcon();
    void confirmRemoval();

    std::weak_ptr<TiloraItemDelegate> m_delegate;
    bool m_dragging { false };
    std::shared_ptr<Button> m_closeButton;
    std::string m_appId;
    std::optional<std::string> m_displayName;
    std::shared_ptr<ImageView> m_itemPlace;
    std::shared_ptr<ImageView> m_itemImage;
    std::shared_ptr<ActivityIndicatorView> m_scrollingWheel;
    std::shared_ptr<Label> m_nameLabel;
};
