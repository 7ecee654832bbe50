#pragma once

// The options the office suite reads a document with, chosen from the document's first bytes.
//
// What many banks and web shops export as ".xls" is delimited text (CSV, or TSV) or an HTML
// table. The suite recognises such a file by its contents and reads it with its text or HTML
// filter; the options say how the text is cut into cells, as its import dialog would (which
// the helper never shows: OfficeProfile). A workbook in the suite's own formats, and HTML or
// XML, is read with no options: a filter that does not expect any might read them wrongly.
//
// The text's separator is the first of tab, semicolon and comma found in its first line (a
// semicolon file writes decimal commas, so a comma is the separator only without the other
// two); quotes delimit text; the encoding is UTF-8 when the bytes read as UTF-8, else Windows'
// Western one, in which such exports are written. Formulas in the text stay text: a file from
// elsewhere computes nothing here.

#include <string>

namespace LoadOptions {

// The options for the document at `path` (its extension names the kind it is read as);
// empty for none.
std::string forDocument(const std::string& path);

} // namespace LoadOptions
