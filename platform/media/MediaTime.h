#pragma once

// A time value of the media engine in milliseconds, which may have no value (a length not
// known yet, a remaining time before the first position report).

#include <cstdint>
#include <optional>
#include <string>

class MediaTime {
public:
    MediaTime() = default;
    explicit MediaTime(int64_t milliseconds) : m_value(milliseconds) { }
    static MediaTime none() { return {}; }

    bool hasValue() const { return m_value.has_value(); }
    // 0 when there is no value.
    int64_t milliseconds() const { return m_value.value_or(0); }

    // "--:--" without a value; otherwise whole seconds truncated toward zero as "[-]mm:ss",
    // or "[-]h:mm:ss" from one hour on.
    std::string stringValue() const;

    bool operator==(const MediaTime&) const = default;

private:
    std::optional<int64_t> m_value;
};
