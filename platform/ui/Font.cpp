#include "platform/ui/Font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <cmath>
#include <mutex>

namespace {

// The default size of text when none is given: the phone's body text.
constexpr double defaultFontSize = 17.0;

// Installed sans families tried, in order, for any family we do not have.
const char* const fallbackFamilies[] = { "Helvetica Neue", "Helvetica", "Liberation Sans", "Nimbus Sans", "DejaVu Sans", "Noto Sans" };

QString familyForRequested(const QString& requested)
{
    // The phone writes "HelveticaNeue"; installed fonts spell it "Helvetica Neue".
    QString spaced = requested;
    for (int i = 1; i < spaced.size(); ++i) {
        if (spaced[i].isUpper() && spaced[i - 1].isLower()) {
            spaced.insert(i, ' ');
            ++i;
        }
    }
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const QStringList installed = QFontDatabase::families();
    for (const QString& candidate : { requested, spaced })
        if (!candidate.isEmpty() && installed.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    for (const char* candidate : fallbackFamilies)
        if (installed.contains(QString::fromLatin1(candidate), Qt::CaseInsensitive))
            return QString::fromLatin1(candidate);
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QFont makeFont(const std::string& name, double size)
{
    QString qname = QString::fromStdString(name);
    QString style;
    if (int dash = qname.lastIndexOf('-'); dash > 0) {
        style = qname.mid(dash + 1).toLower();
        qname = qname.left(dash);
    }
    QFont font(familyForRequested(qname));
    font.setPixelSize(std::max(1, int(std::lround(size))));
    if (style.contains("bold"))
        font.setWeight(QFont::Bold);
    else if (style.contains("medium"))
        font.setWeight(QFont::Medium);
    else if (style.contains("light") || style.contains("thin"))
        font.setWeight(QFont::Light);
    if (style.contains("italic") || style.contains("oblique"))
        font.setItalic(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

}

Font::Font()
    : Font(systemFont(defaultFontSize))
{
}

Font::Font(std::string name, double size, QFont font)
    : m_name(std::move(name))
    , m_size(size)
    , m_font(std::move(font))
{
}

Font Font::named(const std::string& name, double size)
{
    return Font(name, size, makeFont(name, size));
}

Font Font::systemFont(double size) { return named("Helvetica", size); }
Font Font::boldSystemFont(double size) { return named("Helvetica-Bold", size); }
Font Font::italicSystemFont(double size) { return named("Helvetica-Oblique", size); }

bool Font::isBold() const { return m_font.weight() >= QFont::DemiBold; }

Font Font::withSize(double size) const { return named(m_name, size); }

double Font::lineHeight() const { return QFontMetricsF(m_font).height(); }

double Font::ascent() const { return QFontMetricsF(m_font).ascent(); }

QSizeF Font::sizeOfString(const std::string& text) const
{
    QFontMetricsF metrics(m_font);
    return { std::ceil(metrics.horizontalAdvance(QString::fromStdString(text))), std::ceil(metrics.height()) };
}
