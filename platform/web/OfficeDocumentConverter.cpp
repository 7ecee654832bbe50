/*
 * Runs one conversion through the shared DocumentHelper and reports it through a completion posted
 * to the main loop. convert makes the private output folder, serves a cached PDF when one is
 * stored under the document's version key, and otherwise sends a "convert" request whose reply
 * fills the cache. Every callback checks a weak copy of m_alive, which cancel() replaces, before
 * touching the converter.
 */
#include "platform/web/OfficeDocumentConverter.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/web/ConvertedDocumentCache.h"
#include "platform/web/ConvertedDocumentFolders.h"
#include "platform/web/DocumentHelper.h"
#include "platform/web/DocumentHelperMessage.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace {

constexpr unsigned privateMode = 0700;

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

bool OfficeDocumentConverter::canConvert(const std::string& extension)
{
    // The comparison is on the lowercased extension, so "DOCX" matches "docx"; a leading dot never
    // matches.
    static const char* const extensions[] = { "doc", "docx", "xls", "xlsx", "ppt", "pptx" };
    const std::string wanted = lowercase(extension);
    return std::any_of(std::begin(extensions), std::end(extensions), [&](const char* known) { return wanted == known; });
}

OfficeDocumentConverter::OfficeDocumentConverter()
    : m_alive(std::make_shared<bool>(true))
{
}

OfficeDocumentConverter::~OfficeDocumentConverter()
{
    // Cancelling first keeps any posted completion from running; the folder goes with m_folder, so
    // it is taken off the list the end of the program would otherwise remove.
    cancel();
    if (m_folder && m_folder->isValid())
        ConvertedDocumentFolders::forget(privateFolder());
}

std::string OfficeDocumentConverter::privateFolder() const
{
    return m_folder ? m_folder->path().toStdString() : std::string();
}

void OfficeDocumentConverter::convert(const std::string& documentPath, Completion completion)
{
    // Stored before any check, so even the early failures below are delivered through finish.
    m_completion = std::move(completion);
    const std::string versionKey = ConvertedDocumentCache::versionKey(documentPath);
    if (versionKey.empty())
        return finish({ {}, "The document could not be found." });

    const std::string temporary = Paths::temporaryDirectory();
    FileSystem::createDirectory(temporary, privateMode);
    m_folder = std::make_unique<QTemporaryDir>(QString::fromStdString(FileSystem::join(temporary, "document-XXXXXX")));
    const std::string output = m_folder->filePath(QStringLiteral("output")).toStdString();
    // Registered as soon as the folder exists, so program end removes it even before anything is
    // written.
    if (m_folder->isValid())
        ConvertedDocumentFolders::add(privateFolder());
    if (!m_folder->isValid() || ::chmod(m_folder->path().toLocal8Bit().constData(), privateMode) != 0
        || !FileSystem::createDirectory(output, privateMode))
        return finish({ {}, "No private folder for the conversion could be made." });
    // A document named Report.docx becomes output/Report.pdf inside the private folder.
    const std::string pdfPath = FileSystem::join(output, FileSystem::deletingPathExtension(FileSystem::lastPathComponent(documentPath)) + ".pdf");

    if (auto cached = ConvertedDocumentCache::shared().find(versionKey)) {
        // If the cached bytes cannot be written, the helper converts the document again.
        if (FileSystem::writeAtomically(pdfPath, std::string(cached->constData(), size_t(cached->size()))))
            return finish({ pdfPath, {} });
    }

    std::weak_ptr<bool> alive = m_alive;
    // File URLs, escaped: a name with "#" or "%" is never read as part of an address.
    const auto url = [](const std::string& path) {
        return QUrl::fromLocalFile(QFileInfo(QString::fromStdString(path)).absoluteFilePath()).toString(QUrl::FullyEncoded);
    };
    const QStringList request { QStringLiteral("convert"), url(documentPath), url(pdfPath) };
    m_request = DocumentHelper::shared().request(request, timeoutSeconds, [this, alive, pdfPath, versionKey](const DocumentHelper::Reply& reply) {
        // The flag is gone when the converter was destroyed or cancelled since the request, so
        // this must not touch it.
        if (!alive.lock())
            return;
        m_request = 0;
        switch (reply.outcome) {
        case DocumentHelper::Reply::Outcome::Done: {
            QFile pdf(QString::fromStdString(pdfPath));
            // Only a non-empty PDF within the cache's capacity is stored; a larger one is still
            // shown from the file.
            if (pdf.size() > 0 && pdf.size() <= ConvertedDocumentCache::capacityBytes && pdf.open(QIODevice::ReadOnly))
                ConvertedDocumentCache::shared().insert(versionKey, pdf.readAll());
            if (pdf.exists())
                return finish({ pdfPath, {} });
            return finish({ {}, "The document could not be converted." });
        }
        case DocumentHelper::Reply::Outcome::Refused:
            // fields holds what follows "error", so its first entry is the helper's reason.
            if (reply.fields.value(0) == QLatin1String(DocumentHelperMessage::passwordProtected))
                return finish({ {}, "The document is protected with a password.", true });
            return finish({ {}, "The document could not be converted." });
        case DocumentHelper::Reply::Outcome::Failed:
            return finish({ {}, reply.failure });
        }
    });
}

void OfficeDocumentConverter::finish(Result result)
{
    // Moving the completion out means a result is delivered at most once; later calls find it
    // empty and do nothing.
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    if (!completion)
        return;
    std::weak_ptr<bool> alive = m_alive;
    dispatchAsyncMain([alive, completion = std::move(completion), result = std::move(result)] {
        if (alive.lock())
            completion(result);
    });
}

void OfficeDocumentConverter::cancel()
{
    // Completions already posted find their flag gone.
    m_alive = std::make_shared<bool>(true);
    m_completion = nullptr;
    // Only a request still queued or running is withdrawn; an answered one has already cleared
    // m_request.
    if (m_request)
        DocumentHelper::shared().cancel(m_request);
    m_request = 0;
}
