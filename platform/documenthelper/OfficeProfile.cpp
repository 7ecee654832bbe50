/*
 * Rewrites the suite's user settings file so that each setting from settingsFor appears as one
 * "fuse" item line just before the closing items tag. prepare starts from the existing file, or
 * from a bare skeleton when there is none. It returns at once when every wanted line is already
 * present word for word. Otherwise it drops blank lines and any line that starts with a wanted
 * setting's prefix, whatever value that line held, then appends the wanted lines. The result goes
 * through QSaveFile, so the file is replaced whole on commit or left as it was.
 */
#include "OfficeProfile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QString>

#include <algorithm>

namespace OfficeProfile {

namespace {

// Where the suite keeps the user's settings inside the profile, one <item> a line.
constexpr const char* settingsFile = "user/registrymodifications.xcu";
// Found with lastIndexOf: everything before it is item lines, and everything from it on is kept as
// the tail.
constexpr const char* itemsEnd = "</oor:items>";

constexpr const char* freshSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
</oor:items>
)";

// The import filters whose options dialog the suite would show before reading a file.
constexpr const char* filtersWithOptionsDialogs[] = {
    "Text - txt - csv (StarCalc)",
    "HTML (StarCalc)",
    "calc_HTML_WebQuery",
    "DIF",
    "Lotus",
    "dBase",
    "Text (encoded)",
    "Text (encoded) (StarWriter/Web)",
    "Text (encoded) (StarWriter/GlobalDocument)",
};

struct Setting {
    QByteArray path;
    QByteArray property;
    QByteArray value;

    // The start of the line that sets it, as the suite writes it.
    QByteArray linePrefix() const { return "<item oor:path=\"" + path + "\"><prop oor:name=\"" + property + "\""; }
    QByteArray line() const
    {
        // For version "7.4" the line ends in "<value>7.4</value></prop></item>" and a newline; a
        // cleared component gives an empty "<value></value>".
        return linePrefix() + " oor:op=\"fuse\"><value>" + QString::fromUtf8(value).toHtmlEscaped().toUtf8() + "</value></prop></item>\n";
    }
};

QList<Setting> settingsFor(const std::string& installedVersion)
{
    QList<Setting> settings;
    if (!installedVersion.empty())
        settings.append({ "/org.openoffice.Setup/Product", "ooSetupLastVersion", QByteArray::fromStdString(installedVersion) });
    for (const char* filter : filtersWithOptionsDialogs) {
        settings.append({ "/org.openoffice.TypeDetection.Filter/Filters/org.openoffice.TypeDetection.Filter:Filter['" + QByteArray(filter) + "']",
            "UIComponent", QByteArray() });
    }
    return settings;
}

} // namespace

bool prepare(const std::string& profileFolder, const std::string& installedVersion)
{
    const QDir profile(QString::fromStdString(profileFolder));
    const QString path = profile.filePath(QLatin1String(settingsFile));
    // Succeeds when the "user" folder already exists.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;

    QByteArray contents = freshSettings;
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        contents = existing.readAll();
    }
    const qsizetype end = contents.lastIndexOf(itemsEnd);
    // A file without the closing tag is not written over.
    if (end < 0)
        return false;

    const QList<QByteArray> lines = contents.left(end).split('\n');
    const QList<Setting> settings = settingsFor(installedVersion);
    // Compares against the full line with its newline trimmed, so the same setting with another
    // value counts as unset.
    const auto isSet = [&](const Setting& setting) { return lines.contains(setting.line().trimmed()); };
    if (existing.exists() && std::all_of(settings.begin(), settings.end(), isSet))
        return true;

    // Every other line stays as it is; an earlier value of one of these settings goes.
    QByteArray rewritten;
    for (const QByteArray& line : lines) {
        const QByteArray trimmed = line.trimmed();
        // The prefix stops before the op and the value, so for example an ooSetupLastVersion line
        // holding "7.3" is dropped here and replaced below.
        const bool replaced = std::any_of(settings.begin(), settings.end(), [&](const Setting& setting) { return trimmed.startsWith(setting.linePrefix()); });
        if (!replaced && !trimmed.isEmpty())
            rewritten += line + '\n';
    }
    for (const Setting& setting : settings)
        rewritten += setting.line();
    // The closing tag and whatever follows it are kept as they were.
    rewritten += contents.mid(end);

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // The suite's own mode for it.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(rewritten);
    // Only commit replaces the file; if any step before it fails, the old file stays untouched.
    return out.commit();
}

} // namespace OfficeProfile
