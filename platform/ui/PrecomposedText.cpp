/*
 * Builds the drawn form of a text. It first scans for the first unit that could join the one
 * before it, then walks the grapheme clusters from there, replacing each cluster whose NFC form is
 * shorter and fully drawable by the font. Each replacement is recorded as a Composition in text
 * order, with its place and length in both the text and the drawn form. mapPosition
 * binary-searches that list to translate positions either way. When nothing is replaced, the drawn
 * form stays the original text and the list stays empty.
 */
#include "platform/ui/PrecomposedText.h"

#include <QFontMetricsF>
#include <QList>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <optional>

namespace {

// Whether the character at `index` may join the character before it in a precomposed form:
// only combining marks and the vowel and final jamo of decomposed Hangul syllables do.
bool composesWithPrevious(const QString& text, qsizetype index)
{
    const char16_t unit = text[index].unicode();
    // Every unit below 0x300 answers false at once, so plain text costs one comparison per unit.
    if (unit < 0x300)
        return false;
    // A surrogate pair is judged by its full code point, and there only marks qualify.
    if (QChar::isHighSurrogate(unit) && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return QChar::isMark(QChar::surrogateToUcs4(unit, text[index + 1].unicode()));
    return QChar::isMark(unit) || (unit >= 0x1160 && unit <= 0x11FF) || (unit >= 0xD7B0 && unit <= 0xD7FF);
}

}

PrecomposedText::PrecomposedText(const QString& text, const QFont& font)
    : m_drawn(text)
{
    qsizetype first = 0;
    // Skips to the first unit that could compose; a text with none returns here with m_drawn
    // already holding it unchanged.
    while (first < text.size() && !composesWithPrevious(text, first))
        ++first;
    if (first == text.size())
        return;

    // Made only once a character may need it: most texts have nothing to compose.
    std::optional<QFontMetricsF> metrics;
    auto drawable = [&](const QString& form) {
        if (!metrics)
            metrics.emplace(font);
        // Every code point of the composed form must be in the font, so a form that still carries
        // a mark the font lacks is refused.
        const QList<uint> characters = form.toUcs4();
        return std::all_of(characters.begin(), characters.end(), [&](uint ucs4) { return metrics->inFontUcs4(ucs4); });
    };

    QString drawn;
    qsizetype copied = 0;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    // The character holding the first candidate, then each one after it.
    characters.setPosition(first);
    // The candidate unit may sit inside a cluster, after its letter, so the walk starts at that
    // cluster's start.
    qsizetype start = characters.isAtBoundary() ? first : characters.toPreviousBoundary();
    while (start >= 0 && start < text.size()) {
        const qsizetype end = characters.toNextBoundary();
        if (end < 0)
            break;
        bool candidate = false;
        // A cluster is normalized only when some unit after its first could join its predecessor;
        // the first unit has nothing before it in the cluster.
        for (qsizetype k = start + 1; k < end && !candidate; ++k)
            candidate = composesWithPrevious(text, k);
        if (candidate) {
            const QString character = text.mid(start, end - start);
            const QString composed = character.normalized(QString::NormalizationForm_C);
            // Only a strictly shorter form counts: "e" plus U+0301 (2 units) composing to U+00E9
            // (1 unit) qualifies, while a cluster NFC leaves at its length is kept as written.
            if (composed.size() < character.size() && drawable(composed)) {
                // Text since the last replacement is copied first, so drawn.size() is this
                // cluster's start in the drawn form.
                drawn += QStringView(text).mid(copied, start - copied);
                m_compositions.push_back({ int(start), int(end - start), int(drawn.size()), int(composed.size()) });
                drawn += composed;
                copied = end;
            }
        }
        start = end;
    }
    // Nothing composed: the partial copy is dropped and m_drawn keeps the original.
    if (m_compositions.empty())
        return;
    drawn += QStringView(text).mid(copied);
    m_drawn = std::move(drawn);
}

QString PrecomposedText::drawnForm(const QString& text, const QFont& font) { return PrecomposedText(text, font).drawn(); }

int PrecomposedText::drawnPosition(int position) const
{
    return mapPosition(position, &Composition::text, &Composition::textLength, &Composition::drawn, &Composition::drawnLength);
}

int PrecomposedText::textPosition(int drawnPosition) const
{
    return mapPosition(drawnPosition, &Composition::drawn, &Composition::drawnLength, &Composition::text, &Composition::textLength);
}

int PrecomposedText::mapPosition(int position, Side from, Side fromLength, Side to, Side toLength) const
{
    // Finds the last composition starting at or before the position; compositions rise on both
    // sides, so one search serves both directions.
    auto after = std::upper_bound(m_compositions.begin(), m_compositions.end(), position,
        [from](int p, const Composition& composition) { return p < composition.*from; });
    if (after == m_compositions.begin())
        return position;
    const Composition& composition = *(after - 1);
    const int fromEnd = composition.*from + composition.*fromLength;
    // A position inside a composition maps to its start on the other side.
    if (position < fromEnd)
        return composition.*to;
    return composition.*to + composition.*toLength + (position - fromEnd);
}
