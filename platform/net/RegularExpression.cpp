/*
 * Compiles an ICU pattern from UTF-8 once and runs it on a fresh clone for each call. firstMatch
 * checks the text, opens it in place as UTF-8, applies the step limit and collects each group as a
 * byte range of the text. Any ICU failure along the way answers nullopt, and only a time-out or
 * stack overflow is logged.
 */
#include "platform/net/RegularExpression.h"

#include "platform/core/Log.h"
#include "platform/net/HeaderText.h"

#include <unicode/uregex.h>
#include <climits>
#include <unicode/utext.h>

RegularExpression::RegularExpression(std::string_view pattern, Options options, int timeLimitSteps)
    : m_source(pattern)
    , m_timeLimitSteps(timeLimitSteps)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError {};
    // Only the case option maps to an ICU flag.
    uint32_t flags = options == Options::CaseInsensitive ? UREGEX_CASE_INSENSITIVE : 0;
    UText* patternText = utext_openUTF8(nullptr, m_source.data(), int64_t(m_source.size()), &status);
    m_pattern = uregex_openUText(patternText, flags, &parseError, &status);
    utext_close(patternText);
    // A failed compile leaves m_pattern null, so isValid is false and firstMatch answers nullopt
    // at once.
    if (U_FAILURE(status)) {
        logFormat("RegularExpression: cannot compile %@ (%@)", m_source, u_errorName(status));
        if (m_pattern)
            uregex_close(m_pattern);
        m_pattern = nullptr;
    }
}

RegularExpression::~RegularExpression()
{
    if (m_pattern)
        uregex_close(m_pattern);
}

std::optional<RegularExpression::Captures> RegularExpression::firstMatch(std::string_view text) const
{
    // ICU would read ill-formed UTF-8 as replacement characters; such text is no valid input.
    if (!m_pattern || text.size() > size_t(INT32_MAX) || !isValidUTF8(text))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // The shared compiled pattern is never matched itself; the clone carries this call's text and
    // position.
    std::unique_ptr<URegularExpression, decltype(&uregex_close)> matcher(uregex_clone(m_pattern, &status), uregex_close);
    if (U_FAILURE(status))
        return std::nullopt;
    // The text is read in place as UTF-8; ICU's native indexes are then byte offsets.
    std::unique_ptr<UText, decltype(&utext_close)> utext(
        utext_openUTF8(nullptr, text.data(), int64_t(text.size()), &status), utext_close);
    if (U_FAILURE(status))
        return std::nullopt;
    uregex_setUText(matcher.get(), utext.get(), &status);
    uregex_setTimeLimit(matcher.get(), m_timeLimitSteps, &status);
    if (U_FAILURE(status))
        return std::nullopt;

    bool found = uregex_find(matcher.get(), 0, &status);
    // Only running out of steps or stack is logged; a plain failure to match is not.
    if (status == U_REGEX_TIME_OUT || status == U_REGEX_STACK_OVERFLOW) {
        logFormat("RegularExpression: gave up matching %@ (%@)", m_source, u_errorName(status));
        return std::nullopt;
    }
    if (U_FAILURE(status) || !found)
        return std::nullopt;

    int32_t groups = uregex_groupCount(matcher.get(), &status);
    Captures captures;
    // Group 0 is the whole match and groups counts only the others, hence the inclusive bound.
    for (int32_t group = 0; group <= groups && U_SUCCESS(status); ++group) {
        int64_t start = uregex_start64(matcher.get(), group, &status);
        int64_t end = uregex_end64(matcher.get(), group, &status);
        // ICU reports -1 for a group that took no part in the match.
        if (U_FAILURE(status) || start < 0)
            captures.emplace_back(std::nullopt);
        else
            captures.emplace_back(std::string(text.substr(size_t(start), size_t(end - start))));
    }
    // An error on any group drops the whole result rather than leaving gaps.
    if (U_FAILURE(status))
        return std::nullopt;
    return captures;
}
