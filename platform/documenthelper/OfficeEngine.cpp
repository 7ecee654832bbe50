#include "OfficeEngine.h"

#include "LoadOptions.h"
#include "OfficeInstallation.h"
#include "OfficeProfile.h"

// The password feature and its report are part of the kit's interface that it marks unstable.
#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.h>
#include <LibreOfficeKit/LibreOfficeKitEnums.h>
// The loader header defines every entry point as a static function; only one is used here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <LibreOfficeKit/LibreOfficeKitInit.h>
#pragma GCC diagnostic pop

#include <QFileInfo>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Inside the scratch folder.
constexpr const char* installationViewName = "installation";
constexpr const char* copiesName = "open";

} // namespace

OfficeEngine::OfficeEngine(std::string profileUrl, std::string scratchFolder)
    : m_profileUrl(std::move(profileUrl))
    , m_scratchFolder(std::move(scratchFolder))
{
}

OfficeEngine::~OfficeEngine()
{
    if (m_office)
        m_office->pClass->destroy(m_office);
}

bool OfficeEngine::start()
{
    if (!m_office && !m_startFailed) {
        // Without the view, word documents and presentations still open; workbooks do not.
        if (auto view = OfficeInstallation::makePrivateView(OfficeInstallation::installRoot, (fs::path(m_scratchFolder) / installationViewName).string()))
            ::setenv("BRAND_BASE_DIR", view->c_str(), 1);
        // Without it the suite starts far more slowly and cannot read delimited text; with a
        // profile it cannot change, it still starts.
        const QString profileFolder = QUrl(QString::fromStdString(m_profileUrl)).toLocalFile();
        if (!profileFolder.isEmpty())
            OfficeProfile::prepare(profileFolder.toStdString(), OfficeInstallation::version(OfficeInstallation::installRoot));
        m_office = lok_init_2(installFolder, m_profileUrl.c_str());
        m_startFailed = !m_office;
        if (m_office) {
            m_office->pClass->registerCallback(m_office, &OfficeEngine::report, this);
            m_office->pClass->setOptionalFeatures(m_office, LOK_FEATURE_DOCUMENT_PASSWORD);
        }
    }
    return m_office;
}

void OfficeEngine::report(int type, const char*, void* engine)
{
    auto* self = static_cast<OfficeEngine*>(engine);
    if (type != LOK_CALLBACK_DOCUMENT_PASSWORD || self->m_loadingUrl.empty())
        return;
    self->m_passwordAsked = true;
    // No password: the suite gives the load up. The question names the document by the
    // address it was loaded from, which the answer must repeat exactly.
    self->m_office->pClass->setDocumentPassword(self->m_office, self->m_loadingUrl.c_str(), nullptr);
}

std::string OfficeEngine::privateCopy(const std::string& documentUrl) const
{
    const QString original = QUrl(QString::fromStdString(documentUrl)).toLocalFile();
    if (original.isEmpty())
        return {};
    // A fixed name: nothing in the scratch folder names the document. The extension stays, as
    // the suite's type detection reads it along with the contents.
    const QString suffix = QFileInfo(original).suffix().toLower();
    const fs::path copies = fs::path(m_scratchFolder) / copiesName;
    const fs::path copy = copies / ("document." + suffix.toStdString());
    std::error_code error;
    fs::create_directories(copies, error);
    fs::permissions(copies, fs::perms::owner_all, error);
    if (error || !fs::copy_file(original.toStdString(), copy, fs::copy_options::overwrite_existing, error) || error)
        return {};
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, error);
    return copy.string();
}

void OfficeEngine::removePrivateCopies() const
{
    // The copy and whatever the suite put beside it.
    std::error_code error;
    fs::remove_all(fs::path(m_scratchFolder) / copiesName, error);
}

OfficeEngine::Conversion OfficeEngine::convertToPdf(const std::string& documentUrl, const std::string& pdfUrl)
{
    if (!start())
        return Conversion::Unreadable;
    const std::string copy = privateCopy(documentUrl);
    if (copy.empty())
        return Conversion::Unreadable;
    const std::string copyUrl = QUrl::fromLocalFile(QString::fromStdString(copy)).toString(QUrl::FullyEncoded).toStdString();
    const std::string options = LoadOptions::forDocument(copy);
    bool saved = false;
    m_loadingUrl = copyUrl;
    m_passwordAsked = false;
    LibreOfficeKitDocument* document = m_office->pClass->documentLoadWithOptions(m_office, copyUrl.c_str(), options.c_str());
    m_loadingUrl.clear();
    if (document) {
        saved = document->pClass->saveAs(document, pdfUrl.c_str(), "pdf", nullptr) != 0;
        document->pClass->destroy(document);
    }
    removePrivateCopies();
    if (saved)
        return Conversion::Converted;
    return m_passwordAsked && !document ? Conversion::PasswordProtected : Conversion::Unreadable;
}
