#pragma once

// The folders each tap code opens: a grouped table with one section per sequence of the
// settings store and one row per associated folder, shown from inside the vault's root folder
// on. Each 60-point section header names the sequence and says whether it has a tap code (the
// code itself is not shown); a tap on that line records a new code for the sequence.
//
// The Edit button allows taking a folder away from a sequence, refused while no other sequence
// opens it, and moving folders: within a sequence the two folders change places, to another
// sequence the folder is inserted at the row it was dropped on and leaves its first sequence.
// Each change saves the archive at once; a refused write is said in an alert and every
// sequence gets back the folders the disk holds for it.

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>

class TableView;
class TouchSequence;
class TouchSequenceRecording;

class TouchSequenceEditorViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    static constexpr double kHeaderHeight = 60;
    static constexpr const char* cellIdentifier = "TouchSequenceFolderCell";
    // What the header shows for a tap code that is set.
    static constexpr const char* kCodeSetMark = "••••";

    TouchSequenceEditorViewController();
    ~TouchSequenceEditorViewController() override;

    // The sequence whose section shows first when the editor appears.
    void setInitialTouchSequence(const std::shared_ptr<TouchSequence>& sequence) { m_initialTouchSequence = sequence; }
    const std::shared_ptr<TableView>& tableView() const { return m_tableView; }
    // A folder as the rows show it: from the end of the vault root folder's path on.
    static std::string displayPath(const std::string& path);
    // The header's two lines for a sequence.
    static std::string nameLine(const TouchSequence& sequence);
    static std::string passwordLine(const TouchSequence& sequence);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void setEditing(bool editing, bool animated) override;

    // Opens the recorder for the sequence of a section.
    void recordTouchSequenceInSection(int section);

    // TableViewDataSource
    int numberOfSectionsInTableView(TableView&) override;
    int numberOfRowsInSection(TableView&, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    bool respondsToCommitEditingStyle() const override { return true; }
    void commitEditingStyle(TableView& tableView, TableViewCellEditingStyle style, const IndexPath& indexPath) override;
    bool respondsToMoveRowAtIndexPath() const override { return true; }
    void moveRowAtIndexPath(TableView& tableView, const IndexPath& from, const IndexPath& to) override;

    // TableViewDelegate
    std::optional<double> heightForHeaderInSection(TableView&, int) override { return kHeaderHeight; }
    std::shared_ptr<View> viewForHeaderInSection(TableView& tableView, int section) override;
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath&) override { return std::nullopt; }

private:
    std::shared_ptr<TouchSequence> sequenceAt(int section) const;
    // Makes a change to the sequences' folders and saves it; when the archive refuses the
    // write every sequence gets back the folders it had, which is what the disk holds.
    void changeAndSave(const std::function<void()>& change);
    void scrollToInitialTouchSequence();

    std::shared_ptr<TableView> m_tableView;
    std::weak_ptr<TouchSequence> m_initialTouchSequence;
    std::shared_ptr<TouchSequenceRecording> m_recording;
};
