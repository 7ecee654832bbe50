#pragma once

// ICU regular expressions over UTF-8 text, for patterns that run on what clients send. Every
// match runs under a time limit (ICU counts steps of its matching engine), so even a pattern
// with bad backtracking cannot hold the calling thread for long: a match that runs out of
// time answers "no match" and writes a log line.
//
// A RegularExpression is compiled once and can be shared between threads: each match works
// on its own clone of the compiled pattern.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct URegularExpression;

class RegularExpression {
public:
    enum class Options { None, CaseInsensitive };

    // ICU steps are roughly a few milliseconds each on current hardware; this bounds a match
    // to well under a second of work.
    static constexpr int kTimeLimitSteps = 50;

    // An invalid pattern gives an expression that never matches (and a log line).
    explicit RegularExpression(std::string_view pattern, Options options = Options::None, int timeLimitSteps = kTimeLimitSteps);
    ~RegularExpression();
    RegularExpression(const RegularExpression&) = delete;
    RegularExpression& operator=(const RegularExpression&) = delete;

    bool isValid() const { return m_pattern != nullptr; }

    // Capture groups of the first match in `text` (element 0 is the whole match); a group that
    // took no part in the match is nullopt. nullopt when nothing matches, when `text` is not
    // valid UTF-8, or when the time limit ran out.
    using Captures = std::vector<std::optional<std::string>>;
    std::optional<Captures> firstMatch(std::string_view text) const;
    bool matches(std::string_view text) const { return firstMatch(text).has_value(); }

private:
    URegularExpression* m_pattern { nullptr };
    std::string m_source;
    int m_timeLimitSteps;
};
