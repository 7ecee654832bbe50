/*
 * Groups app-list entries into alphabetical sections and orders the section titles. add() files
 * each entry under sectionTitleFor its display name, appending so order within a section is kept.
 * titles() reorders the map's keys by locale collation and appends "#" last.
 */
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppNameIndex.h"

#include <QChar>
#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>

std::string AppNameIndex::sectionTitleFor(const std::string& displayName)
{
    // Working on UCS-4 code points means a letter outside the Basic Multilingual Plane is taken
    // whole, not as half a surrogate pair.
    const auto codePoints = QString::fromStdString(displayName).toUcs4();
    if (codePoints.isEmpty())
        return otherTitle;
    const char32_t upper = QChar::toUpper(char32_t(codePoints.first()));
    // For example, "7zip" gives '7', which is not upper case, so "#"; "élan" gives "É".
    if (!QChar::isUpper(upper))
        return otherTitle;
    return QString::fromUcs4(&upper, 1).toStdString();
}

void AppNameIndex::add(const Value& entry)
{
    m_sections[sectionTitleFor(entry.stringFor("AppDisplayName"))].push_back(entry);
}

std::vector<std::string> AppNameIndex::titles() const
{
    std::vector<std::string> letters;
    // The map holds keys in byte order, which is why the collation sort below follows.
    for (auto& [title, entries] : m_sections) {
        if (title != otherTitle)
            letters.push_back(title);
    }
    // The user's language; a process without one (the "C" locale) sorts as English does.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(letters.begin(), letters.end(), [&collator](const std::string& a, const std::string& b) {
        return collator.compare(QString::fromStdString(a), QString::fromStdString(b)) < 0;
    });
    // "#" is appended only when some entry was filed under it.
    if (m_sections.count(otherTitle))
        letters.push_back(otherTitle);
    return letters;
}
