#pragma once

// Turns a Word, Excel or PowerPoint document into a PDF, so the web view can show it as pages.
// The office suite runs in the document helper (DocumentHelper), kept warm between documents,
// never in the vault's own process: a document that crashes it, exhausts the helper's memory
// or outlasts `timeoutSeconds` fails alone.
//
// The PDF is written into a folder of mode 0700 under the app's tmp/ that this object removes
// when it goes, or that the end of the program removes (ConvertedDocumentFolders) when the
// converter outlives it: the converted document never lies readable outside the application's
// home, nor in it once the program has ended. A document converted before in this run, and
// unchanged since, comes from the ConvertedDocumentCache without the helper.
//
// The completion runs on the main thread, always on a later run-loop turn than convert(), and
// never after cancel() or the converter's destruction.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QTemporaryDir;

class OfficeDocumentConverter {
public:
    // The first document of a run also starts the office suite, which takes tens of seconds on
    // a busy machine; far beyond that the suite is taken to hang on the document.
    static constexpr double timeoutSeconds = 180;

    struct Result {
        std::string pdfPath;
        std::string error;
        // The office suite found a document that opens only with a password, not a damaged one.
        bool passwordProtected { false };
        bool succeeded() const { return !pdfPath.empty(); }
    };
    using Completion = std::function<void(const Result&)>;

    // Whether documents with this extension (without the dot, any case) are converted.
    static bool canConvert(const std::string& extension);

    OfficeDocumentConverter();
    ~OfficeDocumentConverter();
    OfficeDocumentConverter(const OfficeDocumentConverter&) = delete;
    OfficeDocumentConverter& operator=(const OfficeDocumentConverter&) = delete;

    // Starts converting the document; one conversion per converter.
    void convert(const std::string& documentPath, Completion completion);
    // Drops a running conversion; its completion never runs. The private folder stays until
    // the converter goes.
    void cancel();
    bool isRunning() const { return m_request != 0; }
    // The private folder holding the output; empty before convert().
    std::string privateFolder() const;

private:
    void finish(Result result);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::shared_ptr<bool> m_alive;
    Completion m_completion;
    uint64_t m_request { 0 };
};
