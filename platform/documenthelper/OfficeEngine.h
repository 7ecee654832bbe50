#pragma once

// The office suite inside the document helper, through LibreOfficeKit: started once, on the
// first office document, and then kept, so only the first document pays for the suite's
// start (seconds on a busy machine) and every later one only for its own conversion.
//
// The suite runs in this process, never in the vault's: a document that crashes it or makes
// it exceed the process's memory limit ends the helper, and the vault starts a fresh one.

#include <string>

struct _LibreOfficeKit;

class OfficeEngine {
public:
    // Where Debian installs the suite's program folder.
    static constexpr const char* installFolder = "/usr/lib/libreoffice/program";

    // `profileUrl`: the file URL of the suite's private profile folder.
    explicit OfficeEngine(std::string profileUrl);
    ~OfficeEngine();
    OfficeEngine(const OfficeEngine&) = delete;
    OfficeEngine& operator=(const OfficeEngine&) = delete;

    // Writes the document as a PDF; both are escaped file URLs. False when the document
    // cannot be read or the PDF cannot be written.
    bool convertToPdf(const std::string& documentUrl, const std::string& pdfUrl);

private:
    bool start();

    std::string m_profileUrl;
    _LibreOfficeKit* m_office { nullptr };
    bool m_startFailed { false };
};
