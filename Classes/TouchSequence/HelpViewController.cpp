/*
 * Builds the instructions screen from a web view and a page read from the resources folder.
 * loadView adds a web view that fills the controller's view and resizes with it. viewDidLoad,
 * which runs after loadView, reads the page and loads it with a base address made from that
 * folder. A page that cannot be read is logged and shown as an empty page.
 */
#include "Classes/TouchSequence/HelpViewController.h"

#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/web/WebView.h"

#include <QString>

QUrl HelpViewController::baseAddressForResourcePath(const std::string& resourcePath)
{
    QString path = QString::fromStdString(resourcePath);
    path.replace(QLatin1String("/"), QLatin1String("//"));
    path.replace(QLatin1String(" "), QLatin1String("%20"));
    return QUrl(QStringLiteral("file:/%1//").arg(path));
}

void HelpViewController::loadView()
{
    ViewController::loadView();
    m_webView = std::make_shared<WebView>(view()->bounds());
    m_webView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    view()->addSubview(m_webView);
}

void HelpViewController::viewDidLoad()
{
    setTitle(localizedString("Instructions"));
    const std::string folder = Paths::resourcesDirectory();
    auto page = FileSystem::readTextFile(FileSystem::join(folder, kPageName));
    if (!page)
        logLine("The instructions page could not be read");
    // An unread page still reaches the web view, as an empty string.
    m_webView->loadHTMLString(page.value_or(std::string()), baseAddressForResourcePath(folder));
}
