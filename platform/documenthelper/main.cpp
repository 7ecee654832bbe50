// quelvarin-documents: the vault's document helper. It does the work on documents that a
// hostile file could turn into a hang, a crash or unbounded memory, so that none of that can
// happen inside the vault: it checks that a PDF opens and lays out ("check-pdf PATH") and
// converts Word, Excel and PowerPoint documents to PDF with a resident office suite
// ("convert DOCUMENT-URL PDF-URL", both escaped file URLs; "error password-protected" for a
// document that opens only with a password). The vault starts it with a memory limit and
// gives every request a deadline; it ends the helper when either is passed.
//
// Requests arrive on standard input and replies leave on standard output, one at a time, in
// the frames of DocumentHelperMessage. The helper ends when its input closes.
//
// The vault gives it a private scratch folder as TMPDIR, where the office suite also keeps
// its own scratch files; the helper writes nowhere else but the PDFs it is asked for.

#include "OfficeEngine.h"
#include "platform/web/DocumentHelperMessage.h"

#include <QPdfDocument>
#include <QSizeF>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// Opens the PDF and reads every page's size, which is all the vault's own load does before it
// draws; a page tree that loops or a damaged table hangs or crashes here instead.
QStringList checkPdf(const QString& path)
{
    QPdfDocument document(nullptr);
    const QPdfDocument::Error error = document.load(path);
    if (error != QPdfDocument::Error::None)
        return { QStringLiteral("error"), QString::number(int(error)) };
    const int pages = document.pageCount();
    for (int page = 0; page < pages; ++page)
        (void)document.pagePointSize(page);
    return { QStringLiteral("ok"), QString::number(pages) };
}

// Ends the helper without the office suite's own teardown: once the suite has loaded
// documents, its exit handlers at times corrupt its heap and abort, and nothing of it needs
// saving (the vault removes the scratch folder; the profile keeps what it has). Replies are
// written unbuffered, so leaving at once loses none.
[[noreturn]] void leave(int status)
{
    std::_Exit(status);
}

QStringList handle(const QStringList& request, OfficeEngine& office)
{
    if (request.size() == 2 && request[0] == QLatin1String("check-pdf"))
        return checkPdf(request[1]);
    if (request.size() == 3 && request[0] == QLatin1String("convert")) {
        switch (office.convertToPdf(request[1].toStdString(), request[2].toStdString())) {
        case OfficeEngine::Conversion::Converted:
            return { QStringLiteral("ok") };
        case OfficeEngine::Conversion::PasswordProtected:
            return { QStringLiteral("error"), QLatin1String(DocumentHelperMessage::passwordProtected) };
        case OfficeEngine::Conversion::Unreadable:
            break;
        }
        return { QStringLiteral("error") };
    }
    return { QStringLiteral("error") };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    // Replies keep the output to themselves: whatever the office suite prints goes nowhere.
    const int replies = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (replies < 0 || nowhere < 0 || ::dup2(nowhere, STDOUT_FILENO) < 0)
        return 2;
    ::close(nowhere);
    const char* scratch = std::getenv("TMPDIR");
    if (!scratch || !*scratch)
        return 2;
    OfficeEngine office(argv[1], scratch);
    QByteArray buffer;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            leave(0);
        buffer.append(chunk, got);
        QStringList request;
        for (;;) {
            const auto taken = DocumentHelperMessage::take(buffer, request);
            if (taken == DocumentHelperMessage::Take::Incomplete)
                break;
            if (taken == DocumentHelperMessage::Take::Damaged)
                leave(1);
            if (!writeAll(replies, DocumentHelperMessage::encode(handle(request, office))))
                leave(1);
        }
    }
}
