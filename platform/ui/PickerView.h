#pragma once

// A picker: one or more spinning wheels of rows (216 points high). Dragging a wheel turns it
// and it settles on the nearest row; a tap on a row turns the wheel to it. Each settle on a
// different row tells the delegate (didSelectRow); selectRow() from code tells nobody.

#include "platform/ui/View.h"

#include <optional>
#include <string>
#include <vector>

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView&) = 0;
    virtual int numberOfRowsInComponent(PickerView&, int component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::string titleForRow(PickerView&, int, int) { return {}; }
    virtual void didSelectRow(PickerView&, int, int) { }
    virtual std::optional<double> widthForComponent(PickerView&, int) { return std::nullopt; }
    virtual std::optional<double> rowHeightForComponent(PickerView&, int) { return std::nullopt; }
};

class PickerView : public View {
public:
    static constexpr double height = 216;
    static constexpr double defaultRowHeight = 44;

    explicit PickerView(const QRectF& frame = {});

    void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource);
    void setDelegate(std::weak_ptr<PickerViewDelegate> delegate);
    bool showsSelectionIndicator() const { return m_showsSelectionIndicator; }
    void setShowsSelectionIndicator(bool shows);

    void reloadAllComponents();
    void reloadComponent(int component);
    int numberOfComponents();
    int numberOfRowsInComponent(int component);
    void selectRow(int row, int component, bool animated);
    // -1 when the component has no rows.
    int selectedRowInComponent(int component);

    // Where a component's wheel is, in this view's coordinates.
    QRectF rectForComponent(int component);
    double rowHeightForComponent(int component);

    void drawRect(QPainter& painter, const QRectF& rect) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    struct Wheel {
        int rows { 0 };
        int selected { 0 };
        double offset { 0 };
    };
    void ensureWheels();
    int componentAt(const QPointF& point);
    void settle(int component, int row, bool notify);

    std::weak_ptr<PickerViewDataSource> m_dataSource;
    std::weak_ptr<PickerViewDelegate> m_delegate;
    bool m_showsSelectionIndicator { false };
    bool m_loaded { false };
    std::vector<Wheel> m_wheels;
    int m_trackedComponent { -1 };
    QPointF m_touchStart;
    double m_offsetAtStart { 0 };
    bool m_dragged { false };
};
