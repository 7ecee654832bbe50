#pragma once

// The base of the vault browser's content controls: the control's mode, the items ticked in
// the grid while editing and the browser as delegate (non-owning). The browser sets the edit
// mode whenever it is selecting or moving, the browse mode otherwise.

#include "Classes/CustomUI/DMControlDelegate.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

enum DMControlMode {
    DMControlModeBrowse = 0,
    DMControlModeEdit = 1,
};

class BaseDMControl : public View {
public:
    using EntityList = std::vector<std::shared_ptr<BaseEntity>>;

    explicit BaseDMControl(const QRectF& frame);

    int mode() const { return m_mode; }
    // Subclasses extend it and call the base first.
    virtual void setMode(int mode) { m_mode = mode; }

    // The selection itself: callers read it, only the grid changes it.
    EntityList& selectedItems() { return m_selectedItems; }
    const EntityList& selectedItems() const { return m_selectedItems; }

    std::shared_ptr<DMControlDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<DMControlDelegate>& delegate) { m_delegate = delegate; }

    // Rebuilds the control's views from its data source.
    virtual void reloadData() { }
    // Redraws whatever shows `item` (a thumbnail or a duration that came after it was shown),
    // leaving everything else as it stands.
    virtual void reloadItem(const std::shared_ptr<BaseEntity>& item) { (void)item; }

private:
    EntityList m_selectedItems;
    int m_mode { DMControlModeBrowse };
    std::weak_ptr<DMControlDelegate> m_delegate;
};
