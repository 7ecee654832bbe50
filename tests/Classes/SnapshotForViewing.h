#pragma once

// With QUELVARIN_SNAPSHOT_DIR set, a test writes the screen there as <name>.png for a person
// to look at; without it nothing is written.

#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

inline void saveSnapshotForViewing(const TestDriver& driver, const std::string& name)
{
    const char* folder = std::getenv("QUELVARIN_SNAPSHOT_DIR");
    if (folder && *folder) {
        EXPECT_TRUE(driver.saveSnapshot(std::string(folder) + "/" + name + ".png", 2.0));
    }
}
