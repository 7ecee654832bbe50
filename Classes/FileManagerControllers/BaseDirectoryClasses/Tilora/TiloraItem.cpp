/*
 * Builds and drives one App Vault grid icon. layoutItem lays out a placeholder, an icon view, a
 * spinner, the close box and a name label around a centred icon frame. fetchIcon then fills the
 * icon from the helper's cache, or from a worker-thread request whose result setIcon applies on
 * the main thread. The close box leads through an alert to confirmRemoval, which animates the item
 * away and tells the delegate. Button, alert and worker callbacks hold only weak pointers, so an
 * item released meanwhile is skipped.
 */
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraItem.h"

#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppsDataCache.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/HelperClient.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraItemDelegate.h"
#include "platform/core/GlobalQueue.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/RunLoop.h"
#include "platform/ipc/DistributedMessagingCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kSpinnerSide = 20;
// The close box overlaps the icon's top-left corner.
constexpr double kCloseBoxOverlap = 10;
constexpr double kCloseBoxWidth = 30;
constexpr double kCloseBoxHeight = 29;
// The icon sits a little above the middle to leave room for the name.
constexpr double kIconRaise = 5;
constexpr double kNameFontSize = 11;
// Practically nothing, yet still invertible.
constexpr double kRemovedScale = 0.00001;

// Calls the given touch handler on the next responder, and does nothing when there is none.
void forward(const std::shared_ptr<Responder>& next, void (Responder::*handler)(const TouchSet&, const Event&), const TouchSet& touches,
    const Event& event)
{
    if (next)
        ((*next).*handler)(touches, event);
}

}

TiloraItem::TiloraItem(std::string appId)
    : m_closeButton(std::make_shared<Button>(QRectF(), ButtonType::Custom))
    , m_appId(std::move(appId))
{
    m_closeButton->setHidden(true);
}

TiloraItem::~TiloraItem() = default;

std::string TiloraItem::displayName()
{
    // Only a string result is kept; a missing reply, a missing "result" key or a non-string value
    // leaves m_displayName empty, so the next call sends the message again.
    if (!m_displayName) {
        Value arguments(Value::Dictionary { { "withObject", m_appId } });
        auto reply = helperClient()->messagingCenter()->sendMessageAndReceiveReplyName("displayNameForAppId:", arguments);
        auto result = reply ? reply->find("result") : nullptr;
        if (result && result->asString())
            m_displayName = *result->asString();
    }
    return m_displayName.value_or(std::string());
}

void TiloraItem::layoutItem()
{
    // Every earlier subview is removed, so a second layoutItem rebuilds from scratch; the close
    // button, made once in the constructor, is added again below.
    while (!subviews().empty())
        subviews().back()->removeFromSuperview();

    const QSizeF size = bounds().size();
    Image placeholder = Image::named("default_icon.png");
    // The placeholder's size sets the icon frame: an 80 by 90 item with a 60 by 60 placeholder
    // gives x = 40 - 30 = 10 and y = 45 - 30 - 5 = 10.
    const QSizeF icon = placeholder.size();
    const double x = size.width() / 2 - icon.width() / 2;
    const double y = size.height() / 2 - icon.height() / 2 - kIconRaise;
    const QRectF iconFrame(x, y, icon.width(), icon.height());

    m_itemPlace = std::make_shared<ImageView>(iconFrame);
    m_itemPlace->setImage(placeholder);
    addSubview(m_itemPlace);

    m_itemImage = std::make_shared<ImageView>(iconFrame);
    addSubview(m_itemImage);

    m_scrollingWheel = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    // The 20-point spinner is centred inside the icon frame.
    m_scrollingWheel->setFrame(QRectF(x + (icon.width() - kSpinnerSide) / 2, y + (icon.height() - kSpinnerSide) / 2, kSpinnerSide, kSpinnerSide));
    m_scrollingWheel->setHidesWhenStopped(true);
    m_scrollingWheel->setUserInteractionEnabled(false);
    m_scrollingWheel->startAnimating();
    addSubview(m_scrollingWheel);

    // Runs only after m_itemImage and the spinner exist, because a cached icon goes straight to
    // setIcon, which uses both.
    fetchIcon();

    m_closeButton->setFrame(QRectF(x - kCloseBoxOverlap, y - kCloseBoxOverlap, kCloseBoxWidth, kCloseBoxHeight));
    m_closeButton->setImage(Image::named("closebox.png"), ControlStateNormal);
    m_closeButton->setBackgroundColor(Qt::transparent);
    // Clears any earlier target, so repeated layouts do not stack several close actions on the one
    // button.
    m_closeButton->removeAllTargets();
    // Weak, so the button, which the item owns, does not keep the item alive through its own
    // action.
    std::weak_ptr<TiloraItem> weakSelf = std::static_pointer_cast<TiloraItem>(sharedView());
    m_closeButton->addTarget(ControlEventTouchUpInside, [weakSelf](Control&) {
        if (auto self = weakSelf.lock())
            self->closeItem();
    });
    addSubview(m_closeButton);

    // The label spans the full width and everything below the icon: with y = 10 and a 60-point
    // icon it starts at 70 and is 20 high in a 90-high item.
    m_nameLabel = std::make_shared<Label>(QRectF(0, y + icon.height(), size.width(), size.height() - (y + icon.height())));
    m_nameLabel->setBackgroundColor(Qt::transparent);
    m_nameLabel->setFont(Font::boldSystemFont(kNameFontSize));
    m_nameLabel->setTextColor(Qt::white);
    m_nameLabel->setShadowColor(QColor::fromRgbF(0, 0, 0, 0.8));
    m_nameLabel->setShadowOffset(QPointF(0, 1));
    m_nameLabel->setTextAlignment(TextAlignment::Center);
    m_nameLabel->setLineBreakMode(LineBreakMode::TailTruncation);
    m_nameLabel->setNumberOfLines(1);
    m_nameLabel->setText(displayName());
    addSubview(m_nameLabel);
}

void TiloraItem::fetchIcon()
{
    // One client serves both the cache look-up and the request, even if setHelperClient swaps it
    // meanwhile.
    auto client = helperClient();
    QImage cached = client->iconForAppId(m_appId);
    if (!cached.isNull()) {
        setIcon(Image(cached));
        return;
    }
    // The item keeps its application for life: whatever comes back is its icon.
    std::weak_ptr<TiloraItem> weakSelf = std::static_pointer_cast<TiloraItem>(sharedView());
    // The lambda copies the client and the identifier, so the worker needs nothing from the item
    // until it hands the image back.
    dispatchGlobalAsync(WorkQueue::Priority::High, [client, weakSelf, appId = m_appId] {
        QImage icon = client->requestIconForAppId(appId);
        // Synchronous, so the icon captured by reference stays valid; a null image is ignored by
        // setIcon, which leaves the spinner running.
        dispatchSyncMain([&] {
            if (auto self = weakSelf.lock())
                self->setIcon(Image(icon));
        });
    });
}

void TiloraItem::setIcon(const Image& image)
{
    // A null image, or a call before layoutItem has built the views, changes nothing.
    if (image.isNull() || !m_itemImage)
        return;
    m_scrollingWheel->stopAnimating();
    m_itemPlace->setAlpha(1.0);
    m_itemImage->setAlpha(0.0);
    m_itemImage->setImage(image);
    // These local copies keep both views alive for as long as the animation block holds them.
    auto place = m_itemPlace;
    auto icon = m_itemImage;
    View::animateWithDuration(iconFadeDuration, [place, icon] {
        place->setAlpha(0.0);
        icon->setAlpha(1.0);
    });
}

void TiloraItem::closeItem()
{
    std::weak_ptr<TiloraItem> weakSelf = std::static_pointer_cast<TiloraItem>(sharedView());
    // The No action is empty; only Yes, through a weak pointer, removes the item.
    auto alert = std::make_shared<AlertView>(localizedString("Confirmation"),
        localizedString("Are you sure you want to remove this app from your App Vault?"), AlertAction { localizedString("No"), {} },
        std::vector<AlertAction> { { localizedString("Yes"), [weakSelf] {
                                        if (auto self = weakSelf.lock())
                                            self->confirmRemoval();
                                    } } });
    alert->show();
}

void TiloraItem::confirmRemoval()
{
    // Holds the item while the delegate runs, since the delegate drops it from its pages.
    auto protector = sharedView();
    View::animateWithDuration(removeDuration, 0, AnimationOptionCurveEaseIn, [this] {
        setAlpha(0.0);
        setTransform(QTransform::fromScale(kRemovedScale, kRemovedScale));
    });
    // The grid closes the gap while the item is still shrinking.
    if (auto delegate = m_delegate.lock())
        delegate->didDeleteItem(*this);
}

void TiloraItem::setDragging(bool dragging)
{
    if (dragging == m_dragging)
        return;
    m_dragging = dragging;
    View::animateWithDuration(liftDuration, 0, AnimationOptionCurveEaseIn, [this, dragging] {
        setTransform(dragging ? QTransform::fromScale(liftedScale, liftedScale) : QTransform());
        setAlpha(dragging ? liftedAlpha : 1.0);
    });
}

void TiloraItem::touchesBegan(const TouchSet& touches, const Event& event)
{
    // Keeps the item alive in case handling the touch releases it.
    auto protector = sharedView();
    Control::touchesBegan(touches, event);
    // Handed on after the control's own handling, so this item's control events have already fired
    // when the grid's touchesMoved drags it.
    forward(nextResponder(), &Responder::touchesBegan, touches, event);
}

void TiloraItem::touchesMoved(const TouchSet& touches, const Event& event)
{
    auto protector = sharedView();
    Control::touchesMoved(touches, event);
    forward(nextResponder(), &Responder::touchesMoved, touches, event);
}

void TiloraItem::touchesEnded(const TouchSet& touches, const Event& event)
{
    auto protector = sharedView();
    Control::touchesEnded(touches, event);
    forward(nextResponder(), &Responder::touchesEnded, touches, event);
}
