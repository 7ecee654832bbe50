#pragma once

// The settings the document helper puts into the office suite's profile before the suite
// starts, in the suite's own file of user settings (user/registrymodifications.xcu), where
// they hold for a profile that is new and for one kept from an earlier run alike.
//
// The version the profile last ran: without it the suite takes every start for the first
// after an update and, before it loads anything, runs its graphics self-tests (GraphicsRender-
// Tests: a hundred drawings, seconds of work, longer than its whole start otherwise). The suite
// records that version only when it shows a document window, which the helper never does, so
// without this every run of the vault paid for the tests again.
//
// No import options dialog: the filters that ask the user how to read a file (CSV, text,
// HTML, dBase, DIF, Lotus) do so through a dialog that the display-less packages cannot build,
// and building it ends the process. With the dialog's component cleared the filter reads the
// file with the options the helper gives it, or with its defaults.
//
// The file is the suite's: it is changed in place, keeping every other setting, and written
// whole or not at all. A file the helper cannot read as the suite writes it is left alone (the
// suite then only starts more slowly).

#include <string>

namespace OfficeProfile {

// Puts the settings into the profile in `profileFolder` (made when missing). `installedVersion`
// is the suite's version as its installation states it ("7.4"); empty leaves the version out.
// False when the settings could not be written.
bool prepare(const std::string& profileFolder, const std::string& installedVersion);

} // namespace OfficeProfile
