/*
 * Builds the About screen. loadView adds a full-size web view and, only when webSiteAddress yields
 * an address, a "Web Site" bar button. viewDidLoad then tiles the background, clears the web
 * view's own backing, and loads the bundled HTML page with its style placeholder filled in. The
 * button's action reads the address again when tapped.
 */
#include "Pellucine/PLNXAboutViewController.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/web/WebView.h"

#include <QString>
#include <QUrl>
#include <cstdlib>

// Recursion stops at an image view, so whatever lies inside one is left untouched. Every other
// view down the tree becomes clear and non-opaque.
void PLNXAboutViewControllerHideChildUIImageView(View& view)
{
    if (dynamic_cast<ImageView*>(&view)) {
        view.setHidden(true);
        return;
    }
    view.setBackgroundColor(Qt::transparent);
    view.setOpaque(false);
    for (auto& subview : view.subviews())
        PLNXAboutViewControllerHideChildUIImageView(*subview);
}

void PLNXAboutViewController::loadView()
{
    ViewController::loadView();
    auto root = view();
    m_webView = std::make_shared<WebView>(root->bounds());
    m_webView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    root->addSubview(m_webView);

    // Without an address there is no button, but the web view is already in place for viewDidLoad.
    if (webSiteAddress().empty())
        return;
    // Captured weakly so the button's action does not keep the controller alive; a tap after the
    // controller is gone does nothing.
    std::weak_ptr<ViewController> weakSelf = sharedController();
    m_webSiteButtonItem = std::make_shared<BarButtonItem>("Web Site", BarButtonItemStyle::Bordered, [weakSelf](BarButtonItem&) {
        if (auto self = std::static_pointer_cast<PLNXAboutViewController>(weakSelf.lock()))
            self->visitWebSite();
    });
    navigationItem()->setRightBarButtonItem(m_webSiteButtonItem);
}

void PLNXAboutViewController::viewDidLoad()
{
    view()->setBackgroundPattern(Image::named("PLNXBackgroundPattern.png").qimage());
    setTitle("About");
    // m_webView was made by loadView, which runs before viewDidLoad.
    PLNXAboutViewControllerHideChildUIImageView(*m_webView);

    const std::string folder = Paths::resourcesDirectory();
    auto text = FileSystem::readTextFile(FileSystem::join(folder, "PLNXAboutContent.html"));
    if (!text) {
        logLine("Can't read the about page");
        return;
    }
    // QString::replace swaps every occurrence of the placeholder, not only the first.
    const QString page = QString::fromStdString(*text).replace(deviceCSSPlaceholder, deviceCSS);
    // The base URL is the resources folder with a trailing slash, so relative links and images in
    // the page resolve inside that folder.
    m_webView->loadHTMLString(page.toStdString(), QUrl::fromLocalFile(QString::fromStdString(folder + "/")));
}

void PLNXAboutViewController::dismiss()
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

std::string PLNXAboutViewController::webSiteAddress()
{
    const char* setting = std::getenv("PELLUCINE_WEB_SITE");
    // An unset variable and an empty one both mean there is no web site.
    if (!setting || !*setting)
        return {};
    std::string address = setting;
    // Only http and https addresses count; a bare host name or any other scheme gives no button.
    if (!address.starts_with("https://") && !address.starts_with("http://"))
        return {};
    return address;
}

void PLNXAboutViewController::visitWebSite()
{
    // The environment is read again here, so an address removed since loadView makes the tap do
    // nothing.
    if (std::string address = webSiteAddress(); !address.empty())
        Application::shared().openURL(address);
}
