#pragma once

// Where the photo page view gets its pages: how many, the view of each page (taken from the
// reuse queue first) and each page's natural size, from which its fitted frame follows.

#include <QSizeF>

#include <memory>

class JXScrollView;
class View;

class JXScrollViewDataSource {
public:
    virtual ~JXScrollViewDataSource() = default;
    virtual int numberOfPagesInScrollView(JXScrollView& scrollView) = 0;
    virtual std::shared_ptr<View> scrollViewPageAtIndex(JXScrollView& scrollView, int pageAtIndex) = 0;
    virtual QSizeF scrollViewSizeOfPageAtIndex(JXScrollView& scrollView, int sizeOfPageAtIndex) = 0;
};
