#pragma once

// The list of the settings store's tap codes, one section of TouchSequenceCell rows titled
// "TouchSequences", in one of two styles.
//
// Choosing: taps tick and untick rows; Done hands the ticked sequences to the delegate, or
// warns when none is ticked.
//
// Managing: outside editing a tap opens the folder editor scrolled to that sequence. The Edit
// button makes the names editable (a non-empty new name is saved at once), adds a last row
// "CreateNew" that names a new sequence and records its tap code, and offers deletion of every
// sequence but the default one, refused while the sequence is the only one that opens one of
// its folders. While a name is typed the table gives up the keyboard's height.
//
// Every change goes through the store and stands only when the archive took it: a refused
// write is said in an alert and the list shows what the disk holds.

#include "Classes/TouchSequence/TouchSequenceListViewControllerDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

class TableView;
class TouchSequenceRecording;

enum class TouchSequenceListStyle { Manage = 0, Choose = 1 };

class TouchSequenceListViewController : public ViewController,
                                        public TableViewDataSource,
                                        public TableViewDelegate,
                                        public TextFieldDelegate {
public:
    static constexpr const char* cellIdentifier = "TouchSequenceCell";
    static constexpr const char* createNewCellIdentifier = "CreateNewCell";
    // The keyboard's height over the table while a name is typed.
    static constexpr double kNameEditingShrinkPortrait = 172;
    static constexpr double kNameEditingShrinkLandscape = 162;
    static constexpr double kNameEditingSlideDuration = 0.3;
    static double nameEditingShrink(InterfaceOrientation orientation);

    explicit TouchSequenceListViewController(TouchSequenceListStyle style);
    ~TouchSequenceListViewController() override;

    TouchSequenceListStyle listStyle() const { return m_style; }
    std::shared_ptr<TouchSequenceListViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TouchSequenceListViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<TableView>& tableView() const { return m_tableView; }
    // The ticked sequences of the choosing style, in list order.
    std::vector<std::shared_ptr<TouchSequence>> selectedTouchSequences() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void setEditing(bool editing, bool animated) override;

    // The choosing style's Done.
    void btnDone_Pressed();
    // The "CreateNew" row: a generated name and the recorder for the new sequence.
    void createNewTouchSequence();

    // TableViewDataSource
    int numberOfRowsInSection(TableView&, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(TableView&, const IndexPath& indexPath) override;
    bool respondsToCommitEditingStyle() const override { return true; }
    void commitEditingStyle(TableView& tableView, TableViewCellEditingStyle style, const IndexPath& indexPath) override;

    // TableViewDelegate
    TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;

    // TextFieldDelegate: the names.
    bool textFieldShouldBeginEditing(TextField& textField) override;
    void textFieldDidBeginEditing(TextField& textField) override;
    void textFieldDidEndEditing(TextField& textField) override;
    bool textFieldShouldReturn(TextField& textField) override;

private:
    bool isCreateNewRow(const IndexPath& indexPath) const;
    std::shared_ptr<TouchSequence> sequenceAt(int row) const;
    void deleteTouchSequence(TableView& tableView, const IndexPath& indexPath);
    void openEditor(const std::shared_ptr<TouchSequence>& sequence);

    TouchSequenceListStyle m_style;
    std::weak_ptr<TouchSequenceListViewControllerDelegate> m_delegate;
    std::shared_ptr<TableView> m_tableView;
    std::vector<std::weak_ptr<TouchSequence>> m_selected;
    std::shared_ptr<TouchSequenceRecording> m_recording;
};
