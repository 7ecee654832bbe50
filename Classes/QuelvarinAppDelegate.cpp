#include "Classes/QuelvarinAppDelegate.h"

#include "Classes/TouchSequence/EnterTouchSequenceHelper.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"

#include "platform/core/Log.h"
#include "platform/ui/View.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

std::shared_ptr<QuelvarinAppDelegate> QuelvarinAppDelegate::createWithMainInterface()
{
    auto delegate = std::make_shared<QuelvarinAppDelegate>();
    auto window = std::make_shared<Window>();
    window->setBackgroundColor(Qt::white);
    auto root = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    window->addSubview(root->view());
    delegate->setWindow(window);
    delegate->setRootNavigationController(root);
    return delegate;
}

std::shared_ptr<EnterTouchSequenceHelper> QuelvarinAppDelegate::enterTouchSequenceHelper()
{
    if (!m_enterTouchSequenceHelper) {
        m_enterTouchSequenceHelper = std::make_shared<EnterTouchSequenceHelper>();
        m_enterTouchSequenceHelper->setDelegate(weak_from_this());
    }
    return m_enterTouchSequenceHelper;
}

bool QuelvarinAppDelegate::applicationDidFinishLaunching(Application&)
{
    if (m_rootNavigationController && m_rootNavigationController->isViewLoaded())
        m_rootNavigationController->view()->removeFromSuperview();
    if (!m_window)
        return true;
    m_window->makeKeyAndVisible();
    auto lock = enterTouchSequenceHelper();
    lock->setCurrentMode(EnterTouchSequenceModeLock);
    lock->showInView(m_window);
    return true;
}

void QuelvarinAppDelegate::touchSequenceWasSetted()
{
    // Unlock routing comes here; until then the outcome is only recorded.
    bool entered = TouchSequenceHelper::getCurrentTouchSequence() != nullptr;
    logLine(entered ? "touchSequenceWasSetted: vault" : "touchSequenceWasSetted: entry failed");
}
