#include "helper/HelperState.h"

#include "helper/QuelvarinHelper.h"

HelperState::HelperState() = default;
HelperState::~HelperState() = default;

HelperState& HelperState::shared()
{
    // Never destroyed: replacements may run while the home screen tears itself down.
    static auto* state = new HelperState;
    return *state;
}

RuntimeObject* HelperState::displayStack(size_t index) const
{
    return index < displayStacks.size() ? displayStacks[index] : nullptr;
}
