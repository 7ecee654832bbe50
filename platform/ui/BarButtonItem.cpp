/*
 * Implements the bar button item. Each constructor fills one kind of content: a system item, a
 * title, an image or a custom view. Each setter stores its value and then calls changed(), so the
 * bar showing the item can rebuild. press() runs the action while holding a strong reference to
 * the item. title() supplies text for the textual system items when the item has no title of its
 * own.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/View.h"

// A Done system item starts in the Done style and every other system item in Plain; for example,
// Cancel gets Plain.
BarButtonItem::BarButtonItem(BarButtonSystemItem systemItem, Action action)
    : m_systemItem(systemItem)
    , m_style(systemItem == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Plain)
    , m_action(std::move(action))
{
}

BarButtonItem::BarButtonItem(const std::string& title, BarButtonItemStyle style, Action action)
    : m_title(title)
    , m_style(style)
    , m_action(std::move(action))
{
}

BarButtonItem::BarButtonItem(const Image& image, BarButtonItemStyle style, Action action)
    : m_image(image)
    , m_style(style)
    , m_action(std::move(action))
{
}

// A custom-view item keeps the Plain style and has no action, so press() does nothing until
// setAction is called.
BarButtonItem::BarButtonItem(std::shared_ptr<View> customView)
    : m_customView(std::move(customView))
{
}

std::string BarButtonItem::title() const
{
    // An item's own title wins even over a system item. An item without a system item returns its
    // own title, which may be empty.
    if (!m_title.empty() || !m_systemItem)
        return m_title;
    switch (*m_systemItem) {
    case BarButtonSystemItem::Done:
        return "Done";
    case BarButtonSystemItem::Cancel:
        return "Cancel";
    case BarButtonSystemItem::Edit:
        return "Edit";
    case BarButtonSystemItem::Save:
        return "Save";
    default:
        // System items without a word here, such as Add or Trash, give an empty title.
        return {};
    }
}

void BarButtonItem::setTitle(const std::string& title)
{
    m_title = title;
    changed();
}

void BarButtonItem::setImage(const Image& image)
{
    m_image = image;
    changed();
}

void BarButtonItem::setStyle(BarButtonItemStyle style)
{
    m_style = style;
    changed();
}

void BarButtonItem::setCustomView(std::shared_ptr<View> view)
{
    m_customView = std::move(view);
    changed();
}

void BarButtonItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    changed();
}

void BarButtonItem::setWidth(double width)
{
    m_width = width;
    changed();
}

void BarButtonItem::changed()
{
    // The handler may replace itself (the bar rebuilds): run a copy.
    if (auto handler = m_changed)
        handler();
}

void BarButtonItem::press()
{
    if (!m_enabled || !m_action)
        return;
    // Holds a strong reference for the call, because the action may drop the item's last outside
    // owner. The reference is empty if no shared_ptr owns the item.
    auto keepAlive = weak_from_this().lock();
    // The action runs from a copy, so a setAction call inside the action does not destroy the
    // function that is running.
    auto action = m_action;
    action(*this);
}
