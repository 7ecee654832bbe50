#pragma once

// The document viewer: one document in the web view, with a title and a spinner until the
// document is shown. The browser opens it on Word, Excel, PowerPoint and PDF files of the
// vault; the help pages open it on a page's path with their own title. A document that cannot
// be shown stops the spinner and says so; one protected with a password is said to be that,
// not damaged.
//
// A document may take a while (an office document is converted first), so a line under the
// spinner says that it is being prepared; the screen keeps answering, and Back leaves at once
// (the load ends with the screen).
//
// The title field only carries the title; it is never put on screen.

#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebViewDelegate.h"

#include <memory>
#include <string>

class ActivityIndicatorView;
class File;
class Label;
class WebView;

class DocumentViewerViewController : public ViewController, public TextFieldDelegate, public WebViewDelegate {
public:
    static constexpr double titleWidth = 200;
    static constexpr double titleHeight = 35;
    // The spinner sits this far above the middle, the middle of what the bars leave visible.
    static constexpr double spinnerRise = 44;
    // The "being prepared" line: its height and its gap below the spinner.
    static constexpr double preparingHeight = 20;
    static constexpr double preparingGap = 12;

    // A vault file; the title is its name without extension.
    explicit DocumentViewerViewController(std::shared_ptr<File> file);
    // A page by path; the caller sets the title through txtTitle() before showing the screen.
    explicit DocumentViewerViewController(std::string path);
    ~DocumentViewerViewController() override;

    const std::shared_ptr<TextField>& txtTitle() const { return m_txtTitle; }
    const std::shared_ptr<WebView>& webView() const { return m_webView; }
    const std::shared_ptr<ActivityIndicatorView>& activityIndicator() const { return m_activityIndicator; }
    const std::shared_ptr<Label>& preparingLabel() const { return m_preparingLabel; }
    const std::shared_ptr<File>& currentFile() const { return m_currentFile; }
    const std::string& docPath() const { return m_docPath; }

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;

    // WebViewDelegate
    void webViewDidFinishLoad(WebView&) override;
    void webViewDidFailLoadWithError(WebView&, const WebViewError& error) override;

private:
    void makeTitleField(const std::string& text);
    void stopSpinner();

    std::shared_ptr<WebView> m_webView;
    std::shared_ptr<TextField> m_txtTitle;
    std::shared_ptr<ActivityIndicatorView> m_activityIndicator;
    std::shared_ptr<Label> m_preparingLabel;
    std::shared_ptr<File> m_currentFile;
    std::string m_docPath;
};
