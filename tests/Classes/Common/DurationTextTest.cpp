/*
 * Checks Utils::timeStringWithDuration: seconds are truncated and shown as mm:ss below an hour and
 * hh:mm:ss from 3600 on, with hours growing past two digits; 3725 is 1 h 2 min 5 s.
 */
#include "Classes/Common/Utils.h"

#include <gtest/gtest.h>

#include <limits>

TEST(DurationText, formatsMinutesAndHours)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        { 0, "00:00" },
        { 9.99, "00:09" },
        { 59.9, "00:59" },
        { 60, "01:00" },
        { 61, "01:01" },
        { 3599, "59:59" },
        { 3600, "01:00:00" },
        { 3725, "01:02:05" },
        { 36000, "10:00:00" },
        { 360000, "100:00:00" },
        // Broken lengths read as nothing instead of overflowing.
        { -5, "00:00" },
        { std::numeric_limits<double>::quiet_NaN(), "00:00" },
        { 1e300, "00:00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utils::timeStringWithDuration(c.seconds), c.text) << c.seconds;
}
