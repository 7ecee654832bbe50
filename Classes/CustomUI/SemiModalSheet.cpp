/*
 * Slides a sheet view over a host controller's view and back out. present() adds a clear blocker
 * and then the sheet above it, turns off the host's navigation bar and hides its toolbar, and
 * animates the sheet up. dismiss() animates the sheet down, and when that animation ends
 * finishDismissal() undoes the rest. The blocker is the only state kept between the two calls, so
 * each present() is paired with a dismiss() that clears it.
 */
#include "Classes/CustomUI/SemiModalSheet.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

void SemiModalSheet::present(ViewController& host, const std::shared_ptr<View>& sheet)
{
    // The blocker is kept in m_backgroundScreen so that finishDismissal() can remove it later.
    m_backgroundScreen = std::make_shared<View>(QRectF(0, 0, kWidth, kHeight));
    m_backgroundScreen->setBackgroundColor(Qt::transparent);
    host.view()->addSubview(m_backgroundScreen);
    // The sheet is added after the blocker, so it lies above it and still gets touches.
    host.view()->addSubview(sheet);
    if (auto navigation = host.navigationController()) {
        navigation->navigationBar()->setUserInteractionEnabled(false);
        navigation->setToolbarHidden(true);
    }
    // The sheet is placed at y 372 before the animation starts, so it slides up to y 186 over 0.3
    // s instead of appearing in place.
    sheet->setFrame(QRectF(0, kHiddenY, kWidth, kHeight));
    View::animateWithDuration(kSlideDuration, [sheet] { sheet->setFrame(QRectF(0, kShownY, kWidth, kHeight)); });
}

void SemiModalSheet::dismiss(ViewController& host, const std::shared_ptr<View>& sheet, std::function<void()> afterwards)
{
    // The sheet belongs to the host: it finishes only while the host is there.
    std::weak_ptr<ViewController> weakHost = host.sharedController();
    View::animateWithDuration(
        kSlideDuration, [sheet] { sheet->setFrame(QRectF(0, kHiddenY, kWidth, kHeight)); },
        [this, weakHost, sheet, afterwards = std::move(afterwards)](bool) {
            // If the host has gone by the time the animation ends, nothing is undone and
            // afterwards never runs.
            auto host = weakHost.lock();
            if (!host)
                return;
            // Cleanup runs before afterwards, so the callback sees the bar enabled again and the
            // sheet removed.
            finishDismissal(*host, sheet);
            if (afterwards)
                afterwards();
        });
}

void SemiModalSheet::finishDismissal(ViewController& host, const std::shared_ptr<View>& sheet)
{
    if (auto navigation = host.navigationController()) {
        navigation->navigationBar()->setUserInteractionEnabled(true);
        navigation->setToolbarHidden(m_toolbarAfterwards == ToolbarAfterwards::Hidden);
    }
    sheet->removeFromSuperview();
    if (m_backgroundScreen)
        m_backgroundScreen->removeFromSuperview();
    // From here the pointer is null, which backgroundScreen() reports as no sheet open.
    m_backgroundScreen.reset();
}
