#pragma once

#include <string>

class EnterTouchSequenceView;

// The zone view reports each tap with its zone's letter ("A" to "H").
class EnterTouchSequenceViewDelegate {
public:
    virtual ~EnterTouchSequenceViewDelegate() = default;

    virtual void buttonWasPressed(EnterTouchSequenceView& view, const std::string& code) = 0;
};
