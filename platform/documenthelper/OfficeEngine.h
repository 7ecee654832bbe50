#pragma once

// The office suite inside the document helper, through LibreOfficeKit: started once, on the
// first office document, and then kept, so only the first document pays for the suite's
// start (seconds on a busy machine) and every later one only for its own conversion.
//
// The suite runs in this process, never in the vault's: a document that crashes it or makes
// it exceed the process's memory limit ends the helper, and the vault starts a fresh one.
//
// Everything the suite writes stays in the helper's scratch folder. It sees its installation
// through a private view there (OfficeInstallation: workbooks need a file the display-less
// packages lack), and it opens a private copy of each document, never the vault's file: the
// suite opens what it loads for writing and puts a lock file (".~lock.<name>#", naming the
// user, the host and the profile) beside it, which a crash would leave in the vault.
//
// A document that needs a password to open is told from a damaged one by the suite itself:
// it asks for the password (LibreOfficeKit's password feature), the helper declines, and the
// load fails as protected. Without the feature the suite fails both alike.

#include <string>

struct _LibreOfficeKit;

class OfficeEngine {
public:
    // Where Debian installs the suite's program folder.
    static constexpr const char* installFolder = "/usr/lib/libreoffice/program";

    // `profileUrl`: the file URL of the suite's private profile folder; `scratchFolder`: a
    // private folder for the installation's view and the copies of documents.
    OfficeEngine(std::string profileUrl, std::string scratchFolder);
    ~OfficeEngine();
    OfficeEngine(const OfficeEngine&) = delete;
    OfficeEngine& operator=(const OfficeEngine&) = delete;

    enum class Conversion { Converted, Unreadable, PasswordProtected };

    // Writes the document as a PDF; both are escaped file URLs. Unreadable when the document
    // cannot be read or the PDF cannot be written; PasswordProtected when the document opens
    // only with a password (none is ever tried).
    Conversion convertToPdf(const std::string& documentUrl, const std::string& pdfUrl);

private:
    // The suite's reports while it works. A document saved with an open password makes the
    // suite ask for one in the middle of the load and wait for the answer; it gets none.
    static void report(int type, const char* payload, void* engine);
    bool start();
    // Copies the document into the scratch folder; the copy's path, or empty.
    std::string privateCopy(const std::string& documentUrl) const;
    void removePrivateCopies() const;

    std::string m_profileUrl;
    std::string m_scratchFolder;
    _LibreOfficeKit* m_office { nullptr };
    bool m_startFailed { false };
    // The address the document in hand was loaded from, as the suite's question names it.
    std::string m_loadingUrl;
    bool m_passwordAsked { false };
};
