/*
 * Creates the bundle folder and writes an Info.plist holding only the keys whose fields are
 * non-empty. It adds a shell-script stub executable when asked and one solid-colour PNG for each
 * icon entry, then returns the folder's path.
 */
#include "tests/support/TestBundles.h"

#include "platform/core/FileSystem.h"
#include "platform/core/PropertyList.h"

#include <QImage>

std::string writeTestBundle(const std::string& applicationsFolder, const TestBundle& bundle)
{
    auto parent = bundle.system ? FileSystem::join(applicationsFolder, "System") : applicationsFolder;
    // An empty folder falls back to the identifier, so identifier "com.x" gives "com.x.app".
    auto path = FileSystem::join(parent, (bundle.folder.empty() ? bundle.identifier : bundle.folder) + ".app");
    FileSystem::createDirectory(path);
    Value info(Value::Dictionary {});
    if (!bundle.identifier.empty())
        info.set("CFBundleIdentifier", bundle.identifier);
    if (!bundle.displayName.empty())
        info.set("CFBundleDisplayName", bundle.displayName);
    if (!bundle.executable.empty()) {
        info.set("CFBundleExecutable", bundle.executable);
        // With executableExists false, the plist still names the executable but no such file is
        // written.
        if (bundle.executableExists)
            FileSystem::writeAtomically(FileSystem::join(path, bundle.executable), std::string("#!/bin/sh\n"));
    }
    if (!bundle.tags.empty()) {
        Value::Array tags(bundle.tags.begin(), bundle.tags.end());
        info.set("SBAppTags", tags);
    }
    PropertyList::writeFile(FileSystem::join(path, "Info.plist"), info);
    for (auto& [name, size] : bundle.icons) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(QColor(40, 120, 200));
        image.save(QString::fromStdString(FileSystem::join(path, name)), "PNG");
    }
    return path;
}
