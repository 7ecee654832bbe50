#pragma once

// A button on a navigation bar or a toolbar: a system item (Done, Cancel, Save, Add, Trash,
// Action, Play, Pause, spaces, ...), a title or an image in the plain, bordered or done style,
// or any custom view. The bar that shows an item makes a button for it and calls press() when
// it is tapped. An item may be shown by one bar at a time.
//
// The action may destroy the screen that owns the item: the item keeps itself alive for the call.

#include "platform/ui/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class View;

enum class BarButtonSystemItem {
    Done,
    Cancel,
    Edit,
    Save,
    Add,
    FlexibleSpace,
    FixedSpace,
    Compose,
    Reply,
    Action,
    Organize,
    Bookmarks,
    Search,
    Refresh,
    Stop,
    Camera,
    Trash,
    Play,
    Pause,
    Rewind,
    FastForward,
};

enum class BarButtonItemStyle { Plain, Bordered, Done };

class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    using Action = std::function<void(BarButtonItem& sender)>;

    BarButtonItem(BarButtonSystemItem systemItem, Action action = {});
    BarButtonItem(const std::string& title, BarButtonItemStyle style, Action action = {});
    BarButtonItem(const Image& image, BarButtonItemStyle style, Action action = {});
    explicit BarButtonItem(std::shared_ptr<View> customView);

    std::optional<BarButtonSystemItem> systemItem() const { return m_systemItem; }
    bool isFlexibleSpace() const { return m_systemItem == BarButtonSystemItem::FlexibleSpace; }
    bool isFixedSpace() const { return m_systemItem == BarButtonSystemItem::FixedSpace; }
    bool isSpace() const { return isFlexibleSpace() || isFixedSpace(); }

    // The title shown: the item's own, or the phone's word for a textual system item.
    std::string title() const;
    void setTitle(const std::string& title);
    const Image& image() const { return m_image; }
    void setImage(const Image& image);
    BarButtonItemStyle style() const { return m_style; }
    void setStyle(BarButtonItemStyle style);
    const std::shared_ptr<View>& customView() const { return m_customView; }
    void setCustomView(std::shared_ptr<View> view);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // Width of a fixed space, or of a button (0: sized to its content).
    double width() const { return m_width; }
    void setWidth(double width);
    void setAction(Action action) { m_action = std::move(action); }
    bool hasAction() const { return static_cast<bool>(m_action); }

    // Runs the action, as a tap on the item does (nothing when disabled).
    void press();

    // The bar showing the item hears about changes.
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    void changed();

    std::optional<BarButtonSystemItem> m_systemItem;
    std::string m_title;
    Image m_image;
    BarButtonItemStyle m_style { BarButtonItemStyle::Plain };
    std::shared_ptr<View> m_customView;
    bool m_enabled { true };
    int m_tag { 0 };
    double m_width { 0 };
    Action m_action;
    std::function<void()> m_changed;
};
