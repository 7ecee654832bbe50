#pragma once

// The help topics: seven rows, each opening its page from the bundle's "htmlhelp" folder in
// the document viewer, and the copyright line. Each language names its own page file through
// the string table (the row's page key).

#include "platform/ui/TableViewController.h"

#include <string>

class InstructionsViewController : public TableViewController {
public:
    struct Topic {
        const char* titleKey;
        const char* pageKey;
    };
    static constexpr int kTopicCount = 7;
    static const Topic kTopics[kTopicCount];
    static constexpr const char* kHelpFolder = "htmlhelp";

    InstructionsViewController();

    // The path of a topic's page in the bundle.
    static std::string pagePath(int topic);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(TableView&) override { return 2; }
    int numberOfRowsInSection(TableView&, int section) override { return section == 0 ? kTopicCount : 1; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    std::string titleForHeaderInSection(TableView&, int section) override;
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
};
