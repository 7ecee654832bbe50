#pragma once

// The end of a test that used the document helper: the helper stopped and its scratch folder,
// which goes on another thread, removed before the test's home goes (or the two removals
// would race over the same tree).

#include "platform/core/BackgroundRemoval.h"
#include "platform/core/RunLoop.h"
#include "platform/web/DocumentHelper.h"

#include <gtest/gtest.h>

inline void stopDocumentHelper()
{
    BackgroundRemoval::setHeld(false);
    DocumentHelper::shared().stop();
    EXPECT_TRUE(RunLoop::runUntil([] { return BackgroundRemoval::pendingCount() == 0; }, 60));
}
