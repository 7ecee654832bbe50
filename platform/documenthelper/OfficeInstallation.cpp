#include "OfficeInstallation.h"

#include <QByteArrayView>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace OfficeInstallation {

namespace {

struct AddedFile {
    const char* relativePath;
    const char* contents;
};

// The workbook view's formula bar. The suite looks its parts up by these ids (the bar, its
// background, the scrolled text area and its drawing area, the expand and collapse buttons);
// a document is only converted here, so the bar is never shown and needs nothing more.
constexpr const char* formulaBarLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<interface domain="sc">
  <requires lib="gtk+" version="3.20"/>
  <object class="GtkBox" id="InputBar">
    <property name="visible">True</property>
    <property name="can-focus">False</property>
    <property name="hexpand">True</property>
    <child>
      <object class="GtkBox" id="background">
        <property name="visible">True</property>
        <property name="can-focus">False</property>
        <property name="hexpand">True</property>
        <child>
          <object class="GtkScrolledWindow" id="scrolledwindow">
            <property name="visible">True</property>
            <property name="can-focus">True</property>
            <property name="hexpand">True</property>
            <property name="hscrollbar-policy">never</property>
            <child>
              <object class="GtkViewport">
                <property name="visible">True</property>
                <property name="can-focus">False</property>
                <child>
                  <object class="GtkDrawingArea" id="sc_input_window">
                    <property name="visible">True</property>
                    <property name="can-focus">True</property>
                    <property name="hexpand">True</property>
                  </object>
                </child>
              </object>
            </child>
          </object>
          <packing>
            <property name="expand">True</property>
            <property name="fill">True</property>
            <property name="position">0</property>
          </packing>
        </child>
        <child>
          <object class="GtkButton" id="down">
            <property name="visible">True</property>
            <property name="can-focus">True</property>
          </object>
          <packing>
            <property name="expand">False</property>
            <property name="fill">True</property>
            <property name="position">1</property>
          </packing>
        </child>
        <child>
          <object class="GtkButton" id="up">
            <property name="visible">False</property>
            <property name="can-focus">True</property>
          </object>
          <packing>
            <property name="expand">False</property>
            <property name="fill">True</property>
            <property name="position">2</property>
          </packing>
        </child>
      </object>
      <packing>
        <property name="expand">True</property>
        <property name="fill">True</property>
        <property name="position">0</property>
      </packing>
    </child>
  </object>
</interface>
)";

constexpr AddedFile addedFiles[] = {
    { "share/config/soffice.cfg/modules/scalc/ui/inputbar.ui", formulaBarLayout },
};

// Folders are made, everything else (files, and links such as share/registry) becomes a link
// to the installed entry. The walk looks at entries without following links, so a link to a
// folder stays a link and the view never reaches outside the installation.
bool mirror(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    if (!fs::create_directory(to, error) || error)
        return false;
    std::vector<fs::path> folders { fs::path() };
    while (!folders.empty()) {
        const fs::path relative = std::move(folders.back());
        folders.pop_back();
        for (fs::directory_iterator entries(from / relative, error), end; !error && entries != end; entries.increment(error)) {
            const fs::path name = relative / entries->path().filename();
            if (entries->symlink_status(error).type() == fs::file_type::directory) {
                fs::create_directory(to / name, error);
                folders.push_back(name);
            } else if (!error) {
                fs::create_symlink(from / name, to / name, error);
            }
            if (error)
                return false;
        }
        if (error)
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> makePrivateView(const std::string& root, const std::string& folder)
{
    if (!mirror(root, folder))
        return std::nullopt;
    for (const AddedFile& added : addedFiles) {
        const fs::path path = fs::path(folder) / added.relativePath;
        std::error_code error;
        // The installed file, where there is one, is the right one.
        if (fs::exists(fs::symlink_status(path, error)))
            continue;
        fs::create_directories(path.parent_path(), error);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << added.contents;
        if (!out.flush())
            return std::nullopt;
    }
    return QUrl::fromLocalFile(QString::fromStdString(folder)).toString(QUrl::FullyEncoded).toStdString();
}

std::string version(const std::string& root)
{
    // The installed settings, where the suite itself reads the version. The file is megabytes
    // long and read on the way to the first document, so the value is looked for in its bytes.
    QFile settings(QString::fromStdString((fs::path(root) / "share/registry/main.xcd").string()));
    if (!settings.open(QIODevice::ReadOnly))
        return {};
    const QByteArray contents = settings.readAll();
    static constexpr QByteArrayView property = R"(oor:name="ooSetupVersion">)";
    static constexpr QByteArrayView valueStart = "<value>";
    const qsizetype found = contents.indexOf(property);
    if (found < 0)
        return {};
    const QByteArrayView rest = QByteArrayView(contents).sliced(found + property.size()).trimmed();
    if (!rest.startsWith(valueStart))
        return {};
    const QByteArrayView value = rest.sliced(valueStart.size());
    const qsizetype end = std::find_if(value.begin(), value.end(), [](char c) { return !(std::isdigit(uchar(c)) || c == '.'); }) - value.begin();
    return end > 0 && value.sliced(end).startsWith("</value>") ? value.first(end).toByteArray().toStdString() : std::string();
}

} // namespace OfficeInstallation
