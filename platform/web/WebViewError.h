#pragma once

// Why a web view could not show a document: what kind of failure it was, for the screen to
// tell the user in its own words, and a plain description. Neither names the file.

#include <string>
#include <utility>

class WebViewError {
public:
    enum class Code {
        // Damaged, of a kind not read, not found, past its deadline.
        CannotShow,
        // An intact document that opens only with a password.
        PasswordProtected,
    };

    WebViewError(Code code, std::string description)
        : m_code(code)
        , m_description(std::move(description))
    {
    }

    Code code() const { return m_code; }
    const std::string& description() const { return m_description; }

private:
    Code m_code;
    std::string m_description;
};
