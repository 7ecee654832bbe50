#pragma once

#include <memory>
#include <vector>

class TouchSequence;

// Told which sequences the choosing list has ticked when its Done is pressed (at least one, in
// list order).
class TouchSequenceListViewControllerDelegate {
public:
    virtual ~TouchSequenceListViewControllerDelegate() = default;
    virtual void touchSequencesWasSelected(const std::vector<std::shared_ptr<TouchSequence>>& touchSequences) = 0;
};
