#pragma once

// The line break that text typed or pasted into a view gets. On its own so that code reading a
// file's line ends needs none of the text layout.
enum class LineBreak {
    AsInserted, // as it comes
    LineFeed, // "\n"
    CarriageReturnLineFeed, // "\r\n"
};
