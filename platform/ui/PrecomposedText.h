#pragma once

// A text in the form it is drawn in. Names written on some systems come decomposed: a letter
// followed by its combining marks ("e" and U+0301). Our faces have the precomposed letters but
// not the loose marks, and Qt picks a face for each character on its own, so the mark would be
// drawn from a fallback face as a glyph of its own, beside the letter instead of on it. Each
// letter with marks is therefore drawn from its precomposed form (canonical composition of that
// one character, never of anything else) when the font can draw that form; other text is left
// exactly as it is.
//
// Only the drawing changes: the text itself is never rewritten. Positions in the text and in
// the drawn form map both ways, so carets, taps and selections in editable text still count
// the text's own UTF-16 units.

#include <QFont>
#include <QString>
#include <vector>

class PrecomposedText {
public:
    PrecomposedText() = default;
    PrecomposedText(const QString& text, const QFont& font);

    // The drawn form alone, for text that is only drawn.
    static QString drawnForm(const QString& text, const QFont& font);

    const QString& drawn() const { return m_drawn; }
    bool isUnchanged() const { return m_compositions.empty(); }

    // Where a position of the text lies in the drawn form. A position inside a composed
    // character (between a letter and its mark) is the start of that character.
    int drawnPosition(int position) const;
    // Where a position of the drawn form lies in the text.
    int textPosition(int drawnPosition) const;

private:
    // One character put in a shorter form: [text, text + textLength) of the text is
    // [drawn, drawn + drawnLength) of the drawn form.
    struct Composition {
        int text { 0 };
        int textLength { 0 };
        int drawn { 0 };
        int drawnLength { 0 };
    };

    // One of a composition's places or lengths: maps go either way.
    using Side = int Composition::*;
    int mapPosition(int position, Side from, Side fromLength, Side to, Side toLength) const;

    QString m_drawn;
    std::vector<Composition> m_compositions;
};
