#include "OfficeEngine.h"

#include "LoadOptions.h"
#include "OfficeInstallation.h"
#include "OfficeProfile.h"

#include <LibreOfficeKit/LibreOfficeKit.h>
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
    }
    return m_office;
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

bool OfficeEngine::convertToPdf(const std::string& documentUrl, const std::string& pdfUrl)
{
    if (!start())
        return false;
    const std::string copy = privateCopy(documentUrl);
    if (copy.empty())
        return false;
    const std::string copyUrl = QUrl::fromLocalFile(QString::fromStdString(copy)).toString(QUrl::FullyEncoded).toStdString();
    const std::string options = LoadOptions::forDocument(copy);
    bool saved = false;
    if (LibreOfficeKitDocument* document = m_office->pClass->documentLoadWithOptions(m_office, copyUrl.c_str(), options.c_str())) {
        saved = document->pClass->saveAs(document, pdfUrl.c_str(), "pdf", nullptr) != 0;
        document->pClass->destroy(document);
    }
    removePrivateCopies();
    return saved;
}
