#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// Until the application delegate arrives: a window with a plain root screen.
class StartupDelegate : public ApplicationDelegate {
public:
    bool applicationDidFinishLaunching(Application&) override
    {
        m_window = std::make_shared<Window>();
        m_window->setBackgroundColor(Qt::white);
        m_window->setRootViewController(std::make_shared<ViewController>());
        m_window->makeKeyAndVisible();
        return true;
    }
    std::shared_ptr<Window> window() const override { return m_window; }

private:
    std::shared_ptr<Window> m_window;
};

}

int main(int argc, char** argv)
{
    return applicationMain(argc, argv, [] { return std::make_shared<StartupDelegate>(); });
}
