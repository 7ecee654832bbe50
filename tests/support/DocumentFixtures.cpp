/*
 * Builds the test documents: numbered PDFs drawn with QPdfWriter, Word documents packed into ZIP
 * archives by a small writer of its own, and hostile files such as a highly compressible .docx and
 * a PDF whose page tree contains itself. Word bodies are wrapped into three fixed parts and handed
 * to zipArchive. zipArchive writes each entry's local header, name and data in turn, collects the
 * matching central directory records in a second string, then appends that directory and the end
 * record.
 */
#include "tests/support/DocumentFixtures.h"

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>

namespace {

// Table-driven CRC-32 of the raw bytes, the checksum each ZIP entry carries in both of its
// headers; the table is built once, on the first call.
uint32_t crc32(const std::string& data)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> entries {};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char byte : data)
        c = table[(c ^ byte) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Little-endian, as the ZIP fields are written: put16 of 0x1234 appends 0x34 then 0x12, and only
// the low 16 bits are kept, so a larger count or length wraps.
void put16(std::string& out, uint32_t value)
{
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}

void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A raw deflate stream, as ZIP entries hold it: Qt's zlib stream without its size prefix, its
// two-byte header and its four-byte checksum.
std::string rawDeflate(const std::string& data)
{
    // Level 9 is the strongest; for a 100-byte result the kept part is bytes 6 to 95, 90 bytes in
    // all.
    const QByteArray zlib = qCompress(reinterpret_cast<const uchar*>(data.data()), qsizetype(data.size()), 9);
    return zlib.mid(6, zlib.size() - 10).toStdString();
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace

QColor pageColour(int page)
{
    // Hue steps 47 degrees a page and wraps at 360: page 1 has hue 47, page 8 has 376 % 360 = 16.
    return QColor::fromHsv((page * 47) % 360, 200, 220);
}

bool writeNumberedPdf(const std::string& path, int pages)
{
    QPdfWriter writer(QString::fromStdString(path));
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one painter unit is one point, so viewport sizes below come out in
    // points.
    writer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    QFont font("DejaVu Sans");
    font.setPixelSize(64);
    painter.setFont(font);
    for (int page = 1; page <= pages; ++page) {
        // Once begin succeeds the writer already holds the first page, so only the later pages are
        // opened with newPage.
        if (page > 1)
            writer.newPage();
        const QRect area = painter.viewport();
        // The band fills the top quarter of the viewport, and the label is centred in the quarter
        // below it.
        painter.fillRect(QRect(0, 0, area.width(), area.height() / 4), pageColour(page));
        painter.drawText(QRect(0, area.height() / 4, area.width(), area.height() / 4), Qt::AlignCenter,
            QStringLiteral("Page %1").arg(page));
    }
    return painter.end();
}

namespace {

// A Word document of the given body XML; its text part deflated or stored.
bool writeDocx(const std::string& path, std::string body, ZipCompression compression)
{
    // The content types name the main document part, and the package relationship points a reader
    // at word/document.xml; only these three parts are written.
    const std::string contentTypes = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                     R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                                     R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                                     R"(<Default Extension="xml" ContentType="application/xml"/>)"
                                     R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
                                     R"(</Types>)";
    const std::string relationships = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                                      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
                                      R"(</Relationships>)";
    // Wrapped in place: a large body is never copied.
    body.insert(0, R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                   R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)");
    body += "</w:body></w:document>";
    std::vector<std::pair<std::string, std::string>> entries;
    entries.emplace_back("[Content_Types].xml", contentTypes);
    entries.emplace_back("_rels/.rels", relationships);
    entries.emplace_back("word/document.xml", std::move(body));
    return writeFile(path, zipArchive(entries, compression));
}

} // namespace

bool writeNumberedDocx(const std::string& path, int pages)
{
    std::string body;
    for (int page = 1; page <= pages; ++page) {
        // From page 2 on, the heading paragraph opens with a page break, so each "Page n" heading
        // starts a new page.
        const std::string pageBreak = page > 1 ? R"(<w:r><w:br w:type="page"/></w:r>)" : "";
        body += "<w:p>" + pageBreak + R"(<w:r><w:rPr><w:b/><w:sz w:val="72"/></w:rPr><w:t>Page )" + std::to_string(page)
            + "</w:t></w:r></w:p>";
        body += "<w:p><w:r><w:t>The quarterly figures, section " + std::to_string(page) + ".</w:t></w:r></w:p>";
    }
    return writeDocx(path, body, ZipCompression::Stored);
}

const std::vector<OfficeFixture>& officeFixtures()
{
    // The text ones first: every document after them must find the same helper.
    static const std::vector<OfficeFixture> fixtures {
        { "statement.xls", "Grocer", "Grocer,-12.50" },
        { "statement-semicolons.xls", "B\u00e4cker", "B\u00e4cker;-12,50" },
        { "statement-tabs.xls", "Grocer" },
        { "orders.xls", "Teapot" },
        { "letter.doc", "Minutes" }, { "letter.docx", "Minutes" }, { "sums.xls", "Revenue" },
        { "sums.xlsx", "Revenue" }, { "slides.ppt", "Roadmap" }, { "slides.pptx", "Roadmap" },
    };
    return fixtures;
}

std::string officeFixturePath(const OfficeFixture& fixture)
{
    return std::string(QV_FIXTURES_DIR) + "/documents/" + fixture.fileName;
}

bool writeZipBombDocx(const std::string& path)
{
    // 300,000 paragraphs of 1,000 letters: 300 MB of text that deflates to under 1 MB.
    const std::string paragraph = "<w:p><w:r><w:t>" + std::string(1000, 'A') + "</w:t></w:r></w:p>";
    std::string body;
    constexpr int paragraphs = 300000;
    // Each paragraph is 15 + 1000 + 18 = 1033 bytes, so the body reaches 309,900,000 bytes; the
    // 512 spare bytes cover the 168 bytes of wrapping that writeDocx adds, so the one reservation
    // lasts to the end.
    body.reserve(paragraph.size() * paragraphs + 512);
    for (int n = 0; n < paragraphs; ++n)
        body += paragraph;
    return writeDocx(path, std::move(body), ZipCompression::Deflated);
}

bool writeSelfReferencingPdf(const std::string& path)
{
    // The page tree (object 2) lists itself among its kids.
    const char* const objects[] = { "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>" };
    // Objects are numbered from 1 in array order, and each one's byte offset is taken just before
    // its "n 0 obj" line, which is where the cross-reference entry must point.
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    int number = 1;
    for (const char* object : objects) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(number++) + " 0 obj\n" + object + "\nendobj\n";
    }
    const size_t table = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        // Each entry is exactly 20 characters (10 digits, space, 5 digits, space, n, space,
        // newline); the 21st byte holds snprintf's terminating null.
        char entry[21];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    // Size counts object 0 too, so 4 here, and startxref gives the offset of the xref keyword
    // taken before the table was written.
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    return writeFile(path, pdf);
}

std::string storedZipArchive(const std::vector<std::pair<std::string, std::string>>& entries)
{
    return zipArchive(entries, ZipCompression::Stored);
}

std::string zipArchive(const std::vector<std::pair<std::string, std::string>>& entries, ZipCompression compression)
{
    constexpr uint32_t version = 20;
    constexpr uint32_t dosDate = (0 << 9) | (1 << 5) | 1; // 1980-01-01
    std::string archive;
    std::string directory;
    for (const auto& [name, data] : entries) {
        // Offset of this entry's local header, repeated in its central directory record; sizes and
        // offsets are 32-bit fields, so anything past 4 GiB would wrap.
        const uint32_t offset = uint32_t(archive.size());
        const uint32_t crc = crc32(data);
        // The method follows the one compression choice for every entry; the CRC and the
        // uncompressed size are always of the original data, the compressed size of what is
        // stored.
        const uint32_t method = compression == ZipCompression::Deflated ? 8 : 0;
        const std::string packed = compression == ZipCompression::Deflated ? rawDeflate(data) : data;
        put32(archive, 0x04034b50);
        put16(archive, version);
        put16(archive, 0); // flags
        put16(archive, method);
        put16(archive, 0); // time
        put16(archive, dosDate);
        put32(archive, crc);
        put32(archive, uint32_t(packed.size()));
        put32(archive, uint32_t(data.size()));
        put16(archive, uint32_t(name.size()));
        put16(archive, 0);
        archive += name;
        archive += packed;

        put32(directory, 0x02014b50);
        put16(directory, version);
        put16(directory, version);
        put16(directory, 0);
        put16(directory, method);
        put16(directory, 0);
        put16(directory, dosDate);
        put32(directory, crc);
        put32(directory, uint32_t(packed.size()));
        put32(directory, uint32_t(data.size()));
        put16(directory, uint32_t(name.size()));
        put16(directory, 0); // extra
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += name;
    }
    const uint32_t directoryOffset = uint32_t(archive.size());
    archive += directory;
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    // The entry count is written twice, for this disk and in total, since everything is on one
    // disk; the trailing zero is an empty archive comment.
    put16(archive, uint32_t(entries.size()));
    put16(archive, uint32_t(entries.size()));
    put32(archive, uint32_t(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0);
    return archive;
}
