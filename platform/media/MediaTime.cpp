/*
 * Formats a millisecond time as clock text for the player's labels, or as a placeholder when no
 * value is known.
 */
#include "platform/media/MediaTime.h"

#include <cstdio>
#include <cstdlib>

std::string MediaTime::stringValue() const
{
    if (!m_value)
        return "--:--";
    // Integer division truncates toward zero, so 90500 ms gives 90 s and prints "01:30", and
    // 3725000 ms prints "1:02:05".
    const int64_t seconds = *m_value / 1000;
    const char* sign = *m_value < 0 ? "-" : "";
    const int64_t magnitude = std::llabs(seconds);
    char text[48];
    if (magnitude >= 3600) {
        std::snprintf(text, sizeof text, "%s%01lld:%02lld:%02lld", sign, static_cast<long long>(magnitude / 3600),
            static_cast<long long>(magnitude / 60 % 60), static_cast<long long>(magnitude % 60));
    } else {
        std::snprintf(text, sizeof text, "%s%02lld:%02lld", sign, static_cast<long long>(magnitude / 60),
            static_cast<long long>(magnitude % 60));
    }
    return text;
}
