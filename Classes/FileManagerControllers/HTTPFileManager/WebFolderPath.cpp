/*
 * Converts a folder path between its text form and its list of decoded folder names. fromEncoded
 * splits the text on "/" and decodes each step, and encoded() joins the steps back. A path read
 * from bad text keeps no step list, so it names no folder and encodes to "".
 */
#include "WebFolderPath.h"

#include "WebItemNames.h"

#include <utility>

WebFolderPath::WebFolderPath(std::vector<std::string> steps)
    : m_steps(std::move(steps))
{
}

WebFolderPath WebFolderPath::fromEncoded(std::string_view encoded)
{
    std::vector<std::string> steps;
    if (encoded.empty())
        return WebFolderPath(std::move(steps));
    // A reset m_steps marks the path that names nothing, unlike the root, whose list is present
    // but empty.
    WebFolderPath nothing;
    nothing.m_steps.reset();
    size_t start = 0;
    for (;;) {
        size_t slash = encoded.find('/', start);
        // An npos count takes the rest of the text, so "a/b" gives "a" then "b"; a trailing "/"
        // leaves an empty last step, which is refused.
        auto step = WebItemNames::percentDecoded(encoded.substr(start, slash == std::string_view::npos ? slash : slash - start));
        // A decoded "/" would be a second step in disguise: vault names never hold one.
        if (!step || step->empty() || *step == "." || *step == ".." || step->find('/') != std::string::npos)
            return nothing;
        steps.push_back(std::move(*step));
        if (slash == std::string_view::npos)
            return WebFolderPath(std::move(steps));
        start = slash + 1;
    }
}

const std::vector<std::string>& WebFolderPath::steps() const
{
    static const std::vector<std::string> none;
    return m_steps ? *m_steps : none;
}

std::string WebFolderPath::encoded() const
{
    std::string out;
    if (!m_steps)
        return out;
    for (const auto& step : *m_steps) {
        if (&step != &m_steps->front())
            out += '/';
        out += WebItemNames::percentEncoded(step);
    }
    return out;
}
