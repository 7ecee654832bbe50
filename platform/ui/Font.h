#pragma once

// A font by the phone's names ("HelveticaNeue-Bold" at 18 points). The family part picks an
// installed family when there is one and otherwise falls back to an installed sans; the style
// suffix ("-Bold", "-Italic", "-BoldItalic", "-Light", "-Medium") picks weight and slant.
// One point is one logical pixel of the screen, so the size is set as a pixel size.

#include <QFont>
#include <QSizeF>
#include <string>

class Font {
public:
    Font();
    static Font named(const std::string& name, double size);
    static Font systemFont(double size);
    static Font boldSystemFont(double size);
    static Font italicSystemFont(double size);

    const std::string& name() const { return m_name; }
    double pointSize() const { return m_size; }
    bool isBold() const;
    Font withSize(double size) const;

    // Height of one line of text (ascent + descent + leading).
    double lineHeight() const;
    double ascent() const;
    // The size of the text on one line, without wrapping.
    QSizeF sizeOfString(const std::string& text) const;

    const QFont& qfont() const { return m_font; }

    bool operator==(const Font& other) const { return m_name == other.m_name && m_size == other.m_size; }

private:
    Font(std::string name, double size, QFont font);
    std::string m_name;
    double m_size { 0 };
    QFont m_font;
};
