#pragma once

// Documents for the document viewer's tests and benchmark, made at run time: PDFs drawn with
// Qt's PDF writer and Word documents written as the smallest valid .docx (a ZIP archive of
// three XML parts). No office suite is needed to make them. Hostile documents are made the
// same way. A small document of every office kind, made by the office suite, is committed.

#include <QColor>

#include <string>
#include <utility>
#include <vector>

// A PDF of `pages` A4 pages; page n (from 1) holds a band of pageColour(n) across its top
// and "Page n" in large type below it.
bool writeNumberedPdf(const std::string& path, int pages);
QColor pageColour(int page);

// A Word document of `pages` pages; page n holds the heading "Page n" and a paragraph.
bool writeNumberedDocx(const std::string& path, int pages);

// The office documents committed in tests/fixtures/documents: one of every kind the viewer
// converts, made by the office suite (make-documents there), and the text that banks and web
// shops export as ".xls" (comma-, semicolon- and tab-separated values, the semicolon ones in
// Windows' Western encoding, and an HTML table), written by hand. Each has a word (UTF-8) that
// its first page shows; a text one also has the text that its first page would show only if
// its lines were not cut into cells.
struct OfficeFixture {
    const char* fileName;
    const char* firstPageWord;
    const char* joinedCells { nullptr };
};
const std::vector<OfficeFixture>& officeFixtures();
std::string officeFixturePath(const OfficeFixture& fixture);

// A Word document of under 1 MB whose text fills 300 MB once unpacked.
bool writeZipBombDocx(const std::string& path);
// A one-page PDF whose page tree lists itself among its own pages.
bool writeSelfReferencingPdf(const std::string& path);

enum class ZipCompression { Stored, Deflated };
// A ZIP archive of the named entries.
std::string zipArchive(const std::vector<std::pair<std::string, std::string>>& entries, ZipCompression compression);
std::string storedZipArchive(const std::vector<std::pair<std::string, std::string>>& entries);
