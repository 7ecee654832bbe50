/*
 * Shows one document, taken either from a vault file or from a path, in a web view under a spinner
 * and a "being prepared" line. The constructors only pick the source and build the title field.
 * viewDidLoad builds the views, copies the field's text into the screen title, and starts the
 * load. The two web view callbacks end the spinner; a failure also raises an alert whose message
 * depends on the error code. The destructor stops a load that is still running.
 */
#include "Classes/DocumentViewer/DocumentViewerViewController.h"

#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/Utils.h"

#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/web/WebView.h"

DocumentViewerViewController::DocumentViewerViewController(std::shared_ptr<File> file)
    : m_currentFile(std::move(file))
{
    // A null file gives an empty title.
    makeTitleField(m_currentFile ? FileSystem::deletingPathExtension(m_currentFile->name()) : std::string());
}

DocumentViewerViewController::DocumentViewerViewController(std::string path)
    : m_docPath(std::move(path))
{
    makeTitleField({});
    // The field starts empty; its text, once the caller sets it, is still read by viewDidLoad for
    // the screen title.
    m_txtTitle->setEnabled(false);
}

DocumentViewerViewController::~DocumentViewerViewController()
{
    // A conversion still running ends with the screen, and its folder goes with the web view.
    if (m_webView)
        m_webView->stopLoading();
}

void DocumentViewerViewController::makeTitleField(const std::string& text)
{
    m_txtTitle = std::make_shared<TextField>(QRectF(0, 0, titleWidth, titleHeight));
    m_txtTitle->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_txtTitle->setContentVerticalAlignment(ContentVerticalAlignment::Center);
    Utils::setTextStyle(3, m_txtTitle);
    m_txtTitle->setText(text);
}

void DocumentViewerViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto self = std::static_pointer_cast<DocumentViewerViewController>(sharedController());
    m_txtTitle->setDelegate(self);
    auto root = view();
    const QRectF bounds = root->bounds();

    m_webView = std::make_shared<WebView>(bounds);
    m_webView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_webView->setScalesPageToFit(true);
    m_webView->setDelegate(self);
    root->addSubview(m_webView);

    // The title is read here rather than in a constructor, so text set through txtTitle() after
    // construction is the text shown.
    setTitle(m_txtTitle->text());

    m_activityIndicator = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    // The spinner sits spinnerRise points above the middle: on 320 by 416 bounds the middle is
    // (160, 208), so the spinner is centred at (160, 164).
    m_activityIndicator->setCenter(QPointF(bounds.center().x(), bounds.center().y() - spinnerRise));
    root->addSubview(m_activityIndicator);
    m_activityIndicator->startAnimating();

    // Full-width line whose top is preparingGap points below the spinner's bottom edge; it widens
    // with the view but keeps its height.
    m_preparingLabel = std::make_shared<Label>(QRectF(0, m_activityIndicator->frame().bottom() + preparingGap, bounds.width(), preparingHeight));
    m_preparingLabel->setAutoresizingMask(AutoresizingFlexibleWidth);
    m_preparingLabel->setText(localizedString("PreparingDocumentMsg"));
    m_preparingLabel->setTextAlignment(TextAlignment::Center);
    m_preparingLabel->setTextColor(QColor(0x66, 0x66, 0x66));
    m_preparingLabel->setFont(Font::systemFont(14));
    root->addSubview(m_preparingLabel);

    // A path given to the constructor wins; otherwise the file's path is used.
    const std::string path = !m_docPath.empty() ? m_docPath : m_currentFile ? m_currentFile->path() : std::string();
    m_webView->loadRequest(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool DocumentViewerViewController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    return isUprightOrLandscape(orientation);
}

// Shared by the finish and failure callbacks; each view is checked before use, and the label is
// hidden rather than removed.
void DocumentViewerViewController::stopSpinner()
{
    if (m_activityIndicator)
        m_activityIndicator->stopAnimating();
    if (m_preparingLabel)
        m_preparingLabel->setHidden(true);
}

void DocumentViewerViewController::webViewDidFinishLoad(WebView&) { stopSpinner(); }

void DocumentViewerViewController::webViewDidFailLoadWithError(WebView&, const WebViewError& error)
{
    stopSpinner();
    // An intact document the viewer cannot open is not called damaged.
    const bool protectedDocument = error.code() == WebViewError::Code::PasswordProtected;
    // A password error picks PasswordProtectedDocumentMsg; every other error code picks the
    // generic CouldnotOpenDocumentMsg.
    showAlertMessage(localizedString(protectedDocument ? "PasswordProtectedDocumentMsg" : "CouldnotOpenDocumentMsg"), localizedString("Error"));
}
