#pragma once

// What a web view tells its delegate about a load. Every report arrives on the main thread on
// a later run-loop turn than the loadRequest that started it; a load that a newer one replaced
// or that was stopped reports nothing more.

#include "platform/web/WebViewError.h"

class WebView;

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual void webViewDidStartLoad(WebView&) { }
    virtual void webViewDidFinishLoad(WebView&) { }
    // `error` says why the document cannot be shown; it never names the file.
    virtual void webViewDidFailLoadWithError(WebView&, const WebViewError&) { }
};
