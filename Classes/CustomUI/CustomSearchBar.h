#pragma once

// The browser's search bar: a black search bar with Cancel on top of a dimming cover. While
// the user types, the view covers its whole superview and the cover dims the content below
// the bar; Search hides the keyboard and shrinks the view to the bar, so the results below
// take taps, then reports the text. Cancel, or a touch on the dimmed area, reports
// cancellation. Showing and hiding the bar is the browser's work.

#include "platform/ui/SearchBar.h"
#include "platform/ui/View.h"

#include <memory>

class CustomSearchBarDelegate;

class CustomSearchBar : public View, public SearchBarDelegate {
public:
    static constexpr double kBarHeight = 44;
    static constexpr double kCoverAlpha = 0.7;

    static std::shared_ptr<CustomSearchBar> create(const QRectF& frame);

    const std::shared_ptr<SearchBar>& searchBar() const { return m_searchBar; }
    const std::shared_ptr<View>& coverView() const { return m_coverView; }
    std::shared_ptr<CustomSearchBarDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<CustomSearchBarDelegate> delegate) { m_delegate = std::move(delegate); }

    // SearchBarDelegate
    void searchBarTextDidBeginEditing(SearchBar&) override;
    void searchBarSearchButtonClicked(SearchBar&) override;
    void searchBarCancelButtonClicked(SearchBar&) override;

    // A touch that reaches the view itself is one on the dimmed area.
    void touchesBegan(const TouchSet& touches, const Event& event) override;

private:
    struct CreationToken {
        explicit CreationToken() = default;
    };

public:
    CustomSearchBar(CreationToken, const QRectF& frame);

private:
    std::shared_ptr<SearchBar> m_searchBar;
    std::shared_ptr<View> m_coverView;
    std::weak_ptr<CustomSearchBarDelegate> m_delegate;
};
