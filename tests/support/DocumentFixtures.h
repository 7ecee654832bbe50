#pragma once

// Documents for the document viewer's tests and benchmark, made at run time: PDFs drawn with
// Qt's PDF writer and Word documents written as the smallest valid .docx (a ZIP archive of
// three XML parts, stored without compression). No office suite is needed to make them.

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

// A ZIP archive of the named entries, stored without compression.
std::string storedZipArchive(const std::vector<std::pair<std::string, std::string>>& entries);
