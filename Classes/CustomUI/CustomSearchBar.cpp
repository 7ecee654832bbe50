/*
 * Builds the bar-and-cover view and passes the inner search bar's callbacks on to the weakly held
 * delegate. Construction goes through create(), which makes the view the inner bar's delegate once
 * a shared pointer to it exists. Beginning to type stretches the view over its superview and lays
 * the cover out again. Search shrinks the view to the bar's height and empties the cover before it
 * reports the text. Cancel and touches on the view itself both report cancellation.
 */
#include "Classes/CustomUI/CustomSearchBar.h"

#include "Classes/CustomUI/CustomSearchBarDelegate.h"

std::shared_ptr<CustomSearchBar> CustomSearchBar::create(const QRectF& frame)
{
    // The private token keeps construction inside the class, so the inner bar's delegate is set
    // below before any caller gets the view.
    auto bar = std::make_shared<CustomSearchBar>(CreationToken {}, frame);
    // This needs the shared pointer made above, which the constructor could not pass for itself.
    bar->m_searchBar->setDelegate(std::static_pointer_cast<SearchBarDelegate>(bar));
    // The browser makes the field first responder each time it shows the bar.
    return bar;
}

CustomSearchBar::CustomSearchBar(CreationToken, const QRectF& frame)
    : View(frame)
{
    setBackgroundColor(Qt::transparent);
    const double w = frame.width();
    const double h = frame.height();
    // The inner bar sits at the top, kBarHeight tall, and follows the view's width only.
    m_searchBar = std::make_shared<SearchBar>(QRectF(0, 0, w, kBarHeight));
    m_searchBar->setBarStyle(BarStyle::Black);
    m_searchBar->setAutoresizingMask(AutoresizingFlexibleWidth);
    m_searchBar->setShowsCancelButton(true);
    addSubview(m_searchBar);

    // The cover fills the rest of the frame: a 320x480 frame gives a 320x436 cover at y 44, black
    // at 70% alpha.
    m_coverView = std::make_shared<View>(QRectF(0, kBarHeight, w, h - kBarHeight));
    m_coverView->setBackgroundColor(Qt::black);
    m_coverView->setAlpha(kCoverAlpha);
    m_coverView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(m_coverView);
}

void CustomSearchBar::touchesBegan(const TouchSet& touches, const Event& event)
{
    View::touchesBegan(touches, event);
    // Holds the view while the delegate runs, because the delegate may remove the bar.
    auto protector = sharedView();
    if (auto delegate = m_delegate.lock())
        delegate->cancelButtonClicked();
}

void CustomSearchBar::searchBarTextDidBeginEditing(SearchBar&)
{
    // Typing again: the content below is dimmed and covered once more.
    if (auto parent = superview()) {
        const QRectF area = parent->bounds();
        setFrame(QRectF(0, 0, area.width(), area.height()));
    }
    // Set after the frame, since Search left the cover with an empty frame that autoresizing alone
    // would not bring back.
    m_coverView->setFrame(QRectF(0, kBarHeight, bounds().width(), bounds().height() - kBarHeight));
}

void CustomSearchBar::searchBarSearchButtonClicked(SearchBar& bar)
{
    bar.resignFirstResponder();
    // Falls back to the view's own width when it has no superview.
    const double width = superview() ? superview()->bounds().width() : bounds().width();
    setFrame(QRectF(0, 0, width, m_searchBar->frame().height()));
    // After the resize, so the cover's autoresizing cannot give it a negative height.
    m_coverView->setFrame(QRectF());
    // Same hold as for touches: the delegate may take the bar down while it handles the text.
    auto protector = sharedView();
    if (auto delegate = m_delegate.lock())
        delegate->searchButtonClickedWithText(bar.text());
}

void CustomSearchBar::searchBarCancelButtonClicked(SearchBar&)
{
    auto protector = sharedView();
    if (auto delegate = m_delegate.lock())
        delegate->cancelButtonClicked();
}
