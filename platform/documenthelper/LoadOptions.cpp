#include "LoadOptions.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringDecoder>

#include <algorithm>

namespace LoadOptions {

namespace {

// Enough of the file to judge it, and to find a long first line's separator.
constexpr qint64 sniffedBytes = 64 * 1024;

// The suite's numbers for the encodings.
constexpr int utf8Encoding = 76;
constexpr int westernEncoding = 1;

bool isWorkbook(const QString& extension)
{
    return extension == QLatin1String("xls") || extension == QLatin1String("xlsx");
}

// The suite's own containers: a compound file (.xls, .doc, .ppt) or a ZIP archive (the XML
// formats).
bool isContainer(const QByteArray& head)
{
    return head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") || head.startsWith("PK\x03\x04");
}

bool isMarkup(const QByteArray& head)
{
    QByteArray text = head;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    return text.trimmed().startsWith('<');
}

bool isUtf8(const QByteArray& head)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // A character cut at the end of the sniffed part is not an error.
    QByteArray whole = head;
    while (!whole.isEmpty() && (static_cast<unsigned char>(whole.back()) & 0xC0) == 0x80)
        whole.chop(1);
    if (!whole.isEmpty() && static_cast<unsigned char>(whole.back()) >= 0xC0)
        whole.chop(1);
    // The decoding runs when its result is taken.
    const QString text = decoder.decode(whole);
    return !decoder.hasError();
}

char separatorOf(const QByteArray& head)
{
    const QByteArray firstLine = head.left(head.indexOf('\n'));
    for (char candidate : { '\t', ';' }) {
        if (firstLine.contains(candidate))
            return candidate;
    }
    return ',';
}

} // namespace

std::string forDocument(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!isWorkbook(QFileInfo(file).suffix().toLower()))
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(sniffedBytes);
    if (head.isEmpty() || isContainer(head) || isMarkup(head))
        return {};
    // Separator, text delimiter ("), encoding, first line, no column formats, the default
    // language, quoted fields not forced to text, no special number detection, two export
    // options, spaces kept, every sheet, formulas not evaluated.
    const std::string separator = std::to_string(int(separatorOf(head)));
    const std::string encoding = std::to_string(isUtf8(head) ? utf8Encoding : westernEncoding);
    return separator + ",34," + encoding + ",1,,0,false,false,false,false,false,-1,false";
}

} // namespace LoadOptions
