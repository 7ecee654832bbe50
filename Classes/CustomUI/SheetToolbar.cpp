/*
 * Builds the black title bar at the top of sliding sheets. make() looks the title up as a
 * localized key and passes the text to makeWithTitle(). makeWithTitle() builds a 320 x 44 bar, a
 * label sized to the title, and the bar items around it. Whether a Done action was given decides
 * where Cancel goes.
 */
#include "Classes/CustomUI/SheetToolbar.h"

#include "Classes/Common/Constants.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toolbar.h"

std::shared_ptr<Toolbar> SheetToolbar::make(const std::string& titleKey, BarButtonItem::Action cancelAction,
    BarButtonItem::Action doneAction)
{
    return makeWithTitle(localizedString(titleKey), std::move(cancelAction), std::move(doneAction));
}

std::shared_ptr<Toolbar> SheetToolbar::makeWithTitle(const std::string& titleText, BarButtonItem::Action cancelAction,
    BarButtonItem::Action doneAction)
{
    auto toolbar = std::make_shared<Toolbar>(QRectF(0, 0, kWidth, kHeight));
    toolbar->setBarStyle(BarStyle::Black);
    // The bar stays on top when the browser stretches the sheet to its full height.
    toolbar->setAutoresizingMask(AutoresizingFlexibleWidth);

    auto title = std::make_shared<Label>();
    title->setFont(Font::named(cstrDefaultFont, kTitleFontSize));
    title->setTextColor(Qt::white);
    title->setBackgroundColor(Qt::transparent);
    title->setTextAlignment(TextAlignment::Center);
    title->setText(titleText);
    // Shrinking the label to its text gives the bar item the title's own width, so the flexible
    // spaces on either side can centre it.
    title->sizeToFit();

    // Cancel is built before the item order is known; the branch below puts it either first or
    // last.
    auto cancel = std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel, std::move(cancelAction));
    std::vector<std::shared_ptr<BarButtonItem>> items {
        std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace),
        std::make_shared<BarButtonItem>(title),
        std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace),
    };
    // With Done the items run Cancel, space, title, space, Done; without it they run space, title,
    // space, Cancel.
    if (doneAction) {
        items.insert(items.begin(), cancel);
        items.push_back(std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, std::move(doneAction)));
    } else {
        items.push_back(cancel);
    }
    toolbar->setItems(items);
    return toolbar;
}
