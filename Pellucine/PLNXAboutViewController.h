#pragma once

// The movie list's About screen: the bundle's about page in a web view over the tiled
// background, and a button that opens the maker's web site in the desktop's browser.

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

class BarButtonItem;
class View;
class WebView;

// Hides every picture view in `view`'s subtree and makes every other view transparent, so a
// web view shows its page over the screen's background without its own chrome.
void PLNXAboutViewControllerHideChildUIImageView(View& view);

class PLNXAboutViewController : public ViewController {
public:
    // The page's style placeholder and what replaces it.
    static constexpr const char* deviceCSSPlaceholder = "__PLNX_DEVICE_CSS__";
    static constexpr const char* deviceCSS = "body { font-size: 8pt; } .page { margin: 10px; }";
    // The maker's web site: PELLUCINE_WEB_SITE, an http or https address. There is no
    // built-in one; without it the screen has no "Web Site" button.
    static std::string webSiteAddress();

    const std::shared_ptr<WebView>& webView() const { return m_webView; }
    const std::shared_ptr<BarButtonItem>& webSiteButtonItem() const { return m_webSiteButtonItem; }

    void loadView() override;
    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(int) const override { return true; }

    // Actions.
    void dismiss();
    void visitWebSite();

private:
    std::shared_ptr<WebView> m_webView;
    std::shared_ptr<BarButtonItem> m_webSiteButtonItem;
};
