#pragma once

// The helper's replacements of home-screen methods. They gather the installed applications'
// identifiers and the display stacks, hide the vaulted applications' icons and, while a
// hide-behind application is set, the vault's own icon; they open the vault instead of the
// hide-behind application and empty the record when that application is uninstalled.
// A class or method the home screen lacks is left alone; the other replacements still work.

void installHomeScreenHooks();
