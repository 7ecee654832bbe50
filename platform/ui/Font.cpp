#include "platform/ui/Font.h"

#include "platform/ui/PrecomposedText.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <cmath>
#include <mutex>

namespace {

// The default size of text when none is given: the phone's body text.
constexpr double defaultFontSize = 17.0;

// The phone's named families and the installed faces drawn with the same advance widths, so
// frames laid out for the phone's texts hold them here. Nimbus Sans (URW) and Liberation Sans are
// metric-compatible with Helvetica and Arial; Helvetica Neue is a redrawing of Helvetica with
// nearly the same widths, closer to Nimbus Sans than to any other installed face.
struct FamilyStandIn {
    const char* requested;
    const char* installed[3];
};
const FamilyStandIn standIns[] = {
    { "Helvetica", { "Nimbus Sans", "Liberation Sans", nullptr } },
    { "Helvetica Neue", { "Nimbus Sans", "Liberation Sans", nullptr } },
    { "Arial", { "Liberation Sans", "Nimbus Sans", nullptr } },
    { "Arial MT", { "Liberation Sans", "Nimbus Sans", nullptr } },
    { "Times New Roman", { "Liberation Serif", "Nimbus Roman", nullptr } },
    { "Courier", { "Nimbus Mono PS", "Liberation Mono", nullptr } },
    { "Courier New", { "Liberation Mono", "Nimbus Mono PS", nullptr } },
};

// Installed sans families tried, in order, for any family we do not have.
const char* const fallbackFamilies[] = { "Nimbus Sans", "Liberation Sans", "DejaVu Sans", "Noto Sans" };

// Faces that draw the scripts the main faces lack (file names in Chinese, Japanese, Korean, Arabic
// and Hebrew, and emoji); Qt takes a glyph from the first of them that has it instead of drawing a
// box. The colour emoji face comes before DejaVu Sans, which draws some emoji in outline, so that
// every emoji looks as it does on the phone.
const char* const scriptFallbackFamilies[] = { "Noto Sans CJK SC", "Noto Sans CJK JP", "Noto Sans CJK KR",
    "Noto Sans Arabic", "Noto Sans Hebrew", "Noto Color Emoji", "DejaVu Sans" };

QString spacedFamilyName(const QString& requested)
{
    // The phone writes "HelveticaNeue"; installed fonts spell it "Helvetica Neue".
    QString spaced = requested;
    for (int i = 1; i < spaced.size(); ++i) {
        if (spaced[i].isUpper() && spaced[i - 1].isLower()) {
            spaced.insert(i, ' ');
            ++i;
        }
    }
    return spaced;
}

QStringList installedFamilies()
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    return QFontDatabase::families();
}

QString familyForRequested(const QString& requested)
{
    const QStringList installed = installedFamilies();
    const QString spaced = spacedFamilyName(requested);
    for (const FamilyStandIn& standIn : standIns) {
        if (spaced.compare(QLatin1String(standIn.requested), Qt::CaseInsensitive) != 0)
            continue;
        for (const char* candidate : standIn.installed)
            if (candidate && installed.contains(QString::fromLatin1(candidate), Qt::CaseInsensitive))
                return QString::fromLatin1(candidate);
    }
    for (const QString& candidate : { requested, spaced })
        if (!candidate.isEmpty() && installed.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    for (const char* candidate : fallbackFamilies)
        if (installed.contains(QString::fromLatin1(candidate), Qt::CaseInsensitive))
            return QString::fromLatin1(candidate);
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QStringList familiesWithScriptFallbacks(const QString& primary)
{
    static const QStringList fallbacks = [] {
        const QStringList installed = installedFamilies();
        QStringList found;
        for (const char* candidate : scriptFallbackFamilies)
            if (installed.contains(QString::fromLatin1(candidate), Qt::CaseInsensitive))
                found << QString::fromLatin1(candidate);
        return found;
    }();
    QStringList families { primary };
    for (const QString& fallback : fallbacks)
        if (fallback.compare(primary, Qt::CaseInsensitive) != 0)
            families << fallback;
    return families;
}

QFont makeFont(const std::string& name, double size)
{
    QString qname = QString::fromStdString(name);
    QString style;
    if (int dash = qname.lastIndexOf('-'); dash > 0) {
        style = qname.mid(dash + 1).toLower();
        qname = qname.left(dash);
    }
    QFont font;
    font.setFamilies(familiesWithScriptFallbacks(familyForRequested(qname)));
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
    const QString drawn = PrecomposedText::drawnForm(QString::fromStdString(text), m_font);
    return { std::ceil(metrics.horizontalAdvance(drawn)), std::ceil(metrics.height()) };
}
