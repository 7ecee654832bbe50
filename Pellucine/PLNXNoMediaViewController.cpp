/*
 * Fills the empty-library screen: loadView adds a multi-line label inset from the root view, and
 * viewDidLoad tiles the background and sets the instructions with the device model put in. The
 * screen turns freely between the two portrait orientations and goes to landscape only on a Pad.
 */
#include "Pellucine/PLNXNoMediaViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

#include <QString>

namespace {
// The interface file's layout: the text in the middle of the screen with a margin.
constexpr double kMargin = 20;
// QString::replace swaps every occurrence, so both mentions in explanationTemplate become the
// device model.
constexpr const char* kDevicePlaceholder = "__PLNX_DEVICE__";
}

const char* const PLNXNoMediaViewController::explanationTemplate
    = "You currently don\u2019t have any video in your Pellucine library. To add some videos for playback :\n"
      "  - Connect your __PLNX_DEVICE__ to your computer.\n"
      "  - In iTunes, select your __PLNX_DEVICE__, and then click the Apps tab.\n"
      "  - Below File Sharing, select \"Pellucine\" from the list, and then click Add.\n"
      "  - In the window that appears, select a file to transfer, and then click Choose.";

void PLNXNoMediaViewController::loadView()
{
    ViewController::loadView();
    auto root = view();
    // The label is inset 20 points on each side; on a 320-wide root that leaves 280 points, and
    // the label grows with the view after that.
    m_explanationLabel = std::make_shared<Label>(root->bounds().adjusted(kMargin, kMargin, -kMargin, -kMargin));
    m_explanationLabel->setNumberOfLines(0);
    m_explanationLabel->setFont(Font::systemFont(15));
    m_explanationLabel->setTextColor(QColor(225, 225, 228));
    m_explanationLabel->setShadowColor(QColor(0, 0, 0, 160));
    m_explanationLabel->setShadowOffset(QPointF(0, 1));
    m_explanationLabel->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    root->addSubview(m_explanationLabel);
}

void PLNXNoMediaViewController::viewDidLoad()
{
    view()->setBackgroundPattern(Image::named("PLNXBackgroundPattern.png").qimage());
    const QString text = QString::fromUtf8(explanationTemplate)
                             .replace(kDevicePlaceholder, QString::fromStdString(Application::shared().deviceModel()));
    // The label exists before this point, because loadView made it before the view loaded.
    m_explanationLabel->setText(text.toStdString());
}

// Both portrait orientations are always allowed; any other orientation is allowed only when the
// interface idiom is Pad.
bool PLNXNoMediaViewController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    const auto value = InterfaceOrientation(orientation);
    if (value == InterfaceOrientation::Portrait || value == InterfaceOrientation::PortraitUpsideDown)
        return true;
    return Application::shared().userInterfaceIdiom() == UserInterfaceIdiom::Pad;
}
