#pragma once

// A page of instructions: the bundle's "info.html" read as UTF-8 text into a web view, with
// the resource folder as its base address, so the page's pictures and links resolve there.

#include "platform/ui/ViewController.h"

#include <QUrl>

#include <memory>
#include <string>

class WebView;

class HelpViewController : public ViewController {
public:
    static constexpr const char* kPageName = "info.html";

    const std::shared_ptr<WebView>& webView() const { return m_webView; }

    // The base address of the page for a resource folder: "file:/" then the folder with every
    // "/" doubled and every blank written "%20", then "//".
    static QUrl baseAddressForResourcePath(const std::string& resourcePath);

    void loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<WebView> m_webView;
};
