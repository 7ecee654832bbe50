#pragma once

// Turns a Word, Excel or PowerPoint document into a PDF with LibreOffice running without a
// display (`soffice --headless --convert-to pdf`), so the web view can show it as pages.
//
// The office suite runs as a program with an argument list, never through a shell; the
// document's absolute path is its last argument, so no file name can pass for an option. It
// gets a private profile (its settings would otherwise mix with the user's own office suite)
// and a private scratch folder, and writes the PDF into a folder of mode 0700 that this object
// removes when it goes: the converted document never lies readable outside the application's
// home. A conversion that outlasts `timeoutSeconds` is killed together with every process it
// started.
//
// Profiles: one profile under Library/Caches is reused, which spares the office suite its
// first-start set-up on every document; a profile cannot serve two office processes at once,
// so while another conversion holds it (in this process or another) a fresh profile is made
// inside the private folder.
//
// The completion runs on the main thread, always on a later run-loop turn than convert(), and
// never after cancel() or the converter's destruction.

#include <QString>

#include <functional>
#include <memory>
#include <string>

class QLockFile;
class QProcess;
class QTemporaryDir;
class Timer;

class OfficeDocumentConverter {
public:
    // A large presentation takes tens of seconds on a busy machine; far beyond that the office
    // suite is taken to hang.
    static constexpr double timeoutSeconds = 180;

    struct Result {
        std::string pdfPath;
        std::string error;
        bool succeeded() const { return !pdfPath.empty(); }
    };
    using Completion = std::function<void(const Result&)>;

    // Whether documents with this extension (without the dot, any case) are converted.
    static bool canConvert(const std::string& extension);
    // The program run for conversions: "soffice" from the PATH unless tests set another.
    static std::string program();
    static void setProgram(const std::string& program);
    // The reused profile.
    static std::string sharedProfileDirectory();

    OfficeDocumentConverter();
    ~OfficeDocumentConverter();
    OfficeDocumentConverter(const OfficeDocumentConverter&) = delete;
    OfficeDocumentConverter& operator=(const OfficeDocumentConverter&) = delete;

    // Starts converting the document; one conversion per converter.
    void convert(const std::string& documentPath, Completion completion);
    // Kills a running conversion; its completion never runs. The private folder stays until
    // the converter goes.
    void cancel();
    bool isRunning() const;
    // The private folder holding the output; empty before convert().
    std::string privateFolder() const;

private:
    void finish(Result result);
    void processFinished(int exitCode, bool normalExit);
    void killProcessGroup();
    QString profileFor();

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QLockFile> m_profileLock;
    std::unique_ptr<QProcess> m_process;
    std::shared_ptr<Timer> m_timeout;
    std::shared_ptr<bool> m_alive;
    Completion m_completion;
    bool m_timedOut { false };
};
