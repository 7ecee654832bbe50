#include "Classes/Settings/CopyrightCell.h"

#include "platform/core/LocalizedStrings.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

CopyrightCell::CopyrightCell(const TableView& table)
    : TableViewCell(TableViewCellStyle::Default, cellIdentifier)
{
    setSelectionStyle(TableViewCellSelectionStyle::None);
    // The colour is copied from the table once, at construction, so a reused row keeps the colour
    // it was made with.
    setBackgroundColor(table.backgroundColor());
    textLabel()->setFont(Font::systemFont(kFontSize));
    textLabel()->setTextAlignment(TextAlignment::Center);
    textLabel()->setBackgroundColor(Qt::transparent);
    textLabel()->setNumberOfLines(0);
    textLabel()->setText(localizedString("CopyRight"));
}

std::shared_ptr<TableViewCell> CopyrightCell::dequeue(TableView& table)
{
    if (auto cell = table.dequeueReusableCellWithIdentifier(cellIdentifier))
        return cell;
    return std::make_shared<CopyrightCell>(table);
}
