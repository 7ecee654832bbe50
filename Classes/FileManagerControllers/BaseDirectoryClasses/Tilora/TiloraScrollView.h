#pragma once

// The App Vault grid's paging scroll view. Touches that its items pass on reach it and, as
// everywhere in the responder chain, go on to its superview, the grid, which moves a dragged
// item with them.

#include "platform/ui/ScrollView.h"

class TiloraScrollView : public ScrollView {
public:
    using ScrollView::ScrollView;
};
