/*
 * A chooser row with an icon, a spinner over the icon's place, a bold name and a hidden changed
 * mark, laid out by fixed constants in layoutSubviews. setIcon drives the spinner: it turns while
 * the image is null. showSmallIcon tags the row with an application id before any fetch. When the
 * icon returns it is dropped unless the row still carries that id. This keeps icons out of reused
 * rows.
 */
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppCell.h"

#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppsDataCache.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/HelperClient.h"
#include "platform/core/GlobalQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

namespace {

constexpr double kIconLeft = 10;
constexpr double kSpinnerLeft = 17;
constexpr double kSpinnerSide = 15;
// The name starts 10 points right of the icon.
constexpr double kNameLeft = 49;
constexpr double kNameFontSize = 17;
// The changed mark is 58 points wide and starts 70 points from the right edge, which leaves 12
// points to the right of it.
constexpr double kChangedRightInset = 70;
constexpr double kChangedWidth = 58;
constexpr double kChangedHeight = 30;

}

// All four subviews are made once here; the frames come later, in layoutSubviews.
AppCell::AppCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
    , m_appNameLabel(std::make_shared<Label>())
    , m_appIcomImageView(std::make_shared<ImageView>())
    , m_scrollingWheel(std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray))
    , m_changedView(std::make_shared<ImageView>(Image::named("changed.png")))
{
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    m_appNameLabel->setBackgroundColor(Qt::transparent);
    m_appNameLabel->setFont(Font::named("Helvetica-Bold", kNameFontSize));
    // Because the spinner hides when stopped, stopping it is enough to remove it until setIcon
    // gets a null image.
    m_scrollingWheel->setHidesWhenStopped(true);
    m_scrollingWheel->stopAnimating();
    // The mark starts hidden, and only setSelectedStatus(true) shows it.
    m_changedView->setHidden(true);
    auto content = contentView();
    content->addSubview(m_appNameLabel);
    content->addSubview(m_appIcomImageView);
    content->addSubview(m_scrollingWheel);
    content->addSubview(m_changedView);
}

AppCell::~AppCell() = default;

void AppCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const QSizeF size = contentView()->bounds().size();
    // The icon is centered vertically: in a 44-point row it sits at y 7.5.
    m_appIcomImageView->setFrame(QRectF(kIconLeft, (size.height() - iconSide) / 2, iconSide, iconSide));
    // The spinner, 15 points at x 17, has its center at 24.5, the same as the 29-point icon at x
    // 10, so it turns over the icon's place.
    m_scrollingWheel->setFrame(QRectF(kSpinnerLeft, (size.height() - kSpinnerSide) / 2, kSpinnerSide, kSpinnerSide));
    // max keeps the label width non-negative in rows narrower than 49 points.
    m_appNameLabel->setFrame(QRectF(kNameLeft, 0, std::max(0.0, size.width() - kNameLeft), size.height()));
    m_changedView->setFrame(
        QRectF(size.width() - kChangedRightInset, std::floor((size.height() - kChangedHeight) / 2), kChangedWidth, kChangedHeight));
}

void AppCell::setName(const std::string& name)
{
    m_appNameLabel->setText(name);
}

void AppCell::setIcon(const Image& image)
{
    // A null image starts the spinner, and any real image stops it.
    if (image.isNull())
        m_scrollingWheel->startAnimating();
    else
        m_scrollingWheel->stopAnimating();
    m_appIcomImageView->setImage(image);
}

void AppCell::setSelectedStatus(bool changed)
{
    m_changedView->setHidden(!changed);
}

void AppCell::showSmallIcon(const std::shared_ptr<AppCell>& cell, const std::string& appId)
{
    auto client = helperClient();
    QImage cached = client->smallIconForAppId(appId);
    // The id is set before any fetch starts, so the check on the main thread compares against it.
    cell->setApplicationId(appId);
    cell->setIcon(Image(cached));
    // A cached icon ends the call, and no request is made.
    if (!cached.isNull())
        return;
    // A weak reference lets a discarded row be freed while the fetch runs.
    std::weak_ptr<AppCell> weakCell = cell;
    dispatchGlobalAsync(WorkQueue::Priority::High, [client, weakCell, appId] {
        QImage icon = client->requestSmallIconForAppId(appId);
        // The row belongs to the main thread: whether it still shows this application is
        // asked there. A reused row only leaves the icon in the cache.
        dispatchSyncMain([&] {
            auto row = weakCell.lock();
            // A null fetched icon leaves the spinner turning.
            if (!row || row->applicationId() != appId || icon.isNull())
                return;
            row->setIcon(Image(icon));
            row->setNeedsLayout();
        });
    });
}
