#pragma once

// The office suite's installation as the document helper's suite sees it: a private view of
// the installed suite (every folder made anew, every file a link to the installed one), plus
// the few layout files that Debian's display-less packages leave out but that the suite's
// library interface still reads.
//
// Why: LibreOfficeKit builds a view for every document it loads, and a workbook's view has a
// formula bar whose layout ("modules/scalc/ui/inputbar.ui") comes from the graphical package.
// With the display-less packages that file is missing, the view cannot be built, and every
// workbook fails to load ("loadComponentFromURL returned an empty reference"), while a
// converter run of the same suite (which builds no view) reads it. The suite finds its layout
// files under its base folder (BRAND_BASE_DIR), so the helper points that at this view.
//
// The view lives in the helper's scratch folder and goes with it. Removing it removes the
// links, never what they point to.

#include <optional>
#include <string>

namespace OfficeInstallation {

// Where Debian installs the suite.
inline constexpr const char* installRoot = "/usr/lib/libreoffice";

// Makes the view of `root` in `folder` (which must not exist yet) and adds the layout files
// the installation lacks; answers the view's file URL, or nothing when it could not be made.
std::optional<std::string> makePrivateView(const std::string& root, const std::string& folder);

// The suite's version as the installation in `root` states it in its settings ("7.4"), or
// empty when it states none.
std::string version(const std::string& root);

} // namespace OfficeInstallation
