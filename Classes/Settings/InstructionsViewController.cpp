#include "Classes/Settings/InstructionsViewController.h"

#include "Classes/DocumentViewer/DocumentViewerViewController.h"
#include "Classes/Settings/CopyrightCell.h"
#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Paths.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

// Array order is row order. Each entry holds the title key and the key whose translated text is
// the page file's name.
const InstructionsViewController::Topic InstructionsViewController::kTopics[kTopicCount] = {
    { "Requirements", "RequirementsPage" },
    { "Summary", "SummaryPage" },
    { "NavigatingQuelvarin", "NavigationControlPage" },
    { "AddingContent", "AddingContentPage" },
    { "QuelvarinSettings", "QuelvarinSettingsPage" },
    { "Quelvarin JB", "QuelvarinJBPage" },
    { "ContactInfo", "ContactInfoPage" },
};

InstructionsViewController::InstructionsViewController()
    : TableViewController(TableViewStyle::Grouped)
{
}

// The topic must be a row of section 0, from 0 to kTopicCount - 1. For example, topic 1 looks up
// "SummaryPage" and yields the resources folder, then "htmlhelp", then the last path component of
// that text.
std::string InstructionsViewController::pagePath(int topic)
{
    // The page name comes from our own string table, but it still names one file of the
    // help folder and nothing beside it.
    const std::string page = FileSystem::lastPathComponent(localizedString(kTopics[topic].pageKey));
    return FileSystem::join(FileSystem::join(Paths::resourcesDirectory(), kHelpFolder), page);
}

void InstructionsViewController::viewDidLoad()
{
    setTitle(localizedString("Instructions"));
}

void InstructionsViewController::viewWillAppear(bool animated)
{
    TableViewController::viewWillAppear(animated);
    // The settings screen shows the toolbar again in its viewWillDisappear when it pushes this
    // screen, so it is hidden here on each appearance.
    if (auto navigation = navigationController())
        navigation->setToolbarHidden(true);
}

std::string InstructionsViewController::titleForHeaderInSection(TableView&, int section)
{
    return section == 0 ? localizedString("Instructions") : std::string();
}

std::shared_ptr<TableViewCell> InstructionsViewController::cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    if (indexPath.section == 1)
        return CopyrightCell::dequeue(tableView);
    static constexpr const char* identifier = "TopicCell";
    auto cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    }
    cell->textLabel()->setText(localizedString(kTopics[indexPath.row].titleKey));
    return cell;
}

std::optional<IndexPath> InstructionsViewController::willSelectRowAtIndexPath(TableView&, const IndexPath& indexPath)
{
    if (indexPath.section != 0)
        return std::nullopt;
    return indexPath;
}

void InstructionsViewController::didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    // The viewer gets the full page path, and its title field shows the same localized title as
    // the row.
    auto viewer = std::make_shared<DocumentViewerViewController>(pagePath(indexPath.row));
    viewer->txtTitle()->setText(localizedString(kTopics[indexPath.row].titleKey));
    if (auto navigation = navigationController())
        navigation->pushViewController(viewer, true);
}
