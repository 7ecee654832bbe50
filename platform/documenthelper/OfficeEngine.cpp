#include "OfficeEngine.h"

#include <LibreOfficeKit/LibreOfficeKit.h>
// The loader header defines every entry point as a static function; only one is used here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <LibreOfficeKit/LibreOfficeKitInit.h>
#pragma GCC diagnostic pop

OfficeEngine::OfficeEngine(std::string profileUrl)
    : m_profileUrl(std::move(profileUrl))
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
        m_office = lok_init_2(installFolder, m_profileUrl.c_str());
        m_startFailed = !m_office;
    }
    return m_office;
}

bool OfficeEngine::convertToPdf(const std::string& documentUrl, const std::string& pdfUrl)
{
    if (!start())
        return false;
    LibreOfficeKitDocument* document = m_office->pClass->documentLoad(m_office, documentUrl.c_str());
    if (!document)
        return false;
    const bool saved = document->pClass->saveAs(document, pdfUrl.c_str(), "pdf", nullptr) != 0;
    document->pClass->destroy(document);
    return saved;
}
