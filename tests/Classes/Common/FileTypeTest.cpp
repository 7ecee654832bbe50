/*
 * Table-driven checks of the file-type helpers in Utils: the kind for each extension, and for each
 * kind its default extension, default folder name and MIME type, plus a round trip from each
 * kind's extension back to the kind.
 */
#include "Classes/Common/Utils.h"

#include <gtest/gtest.h>

namespace {

struct ExtensionCase {
    const char* label;
    const char* extension;
    int type;
};

// Ordinary extensions match in any case, but dirpref and duration_property match only exactly.
// m4a, wav and aif are not audio, and jpgjpg shows that a known prefix is not enough.
const ExtensionCase extensionCases[] = {
    { "picture lower case", "jpg", FileTypePicture },
    { "picture capitals", "JPG", FileTypePicture },
    { "picture mixed case", "JpEg", FileTypePicture },
    { "video mixed case", "MoV", FileTypeVideo },
    { "video webm", "webm", FileTypeVideo },
    { "video 3gpp, as the photo library names it", "3GPP", FileTypeVideo },
    { "video sdv, as the photo library names it", "sdv", FileTypeVideo },
    { "pdf capitals", "PDF", FileTypePDF },
    { "mp3 is audio", "Mp3", FileTypeAudio },
    { "m4a is not audio", "m4a", FileTypeOther },
    { "wav is not audio", "wav", FileTypeOther },
    { "aif is not audio", "aif", FileTypeOther },
    { "text", "TXT", FileTypeText },
    { "word", "docx", FileTypeWord },
    { "excel", "XLS", FileTypeExcel },
    { "powerpoint", "pptx", FileTypePowerPoint },
    { "no extension", "", FileTypeOther },
    { "preferences exactly", "dirpref", FileTypeFolderPreferences },
    { "preferences in capitals", "DirPref", FileTypeOther },
    { "duration exactly", "duration_property", FileTypeDuration },
    { "duration in capitals", "Duration_Property", FileTypeOther },
    { "unknown", "xyz", FileTypeOther },
    { "longer than any known", "jpgjpg", FileTypeOther },
};

TEST(FileTypeTable, kindOfEachExtension)
{
    for (const auto& c : extensionCases)
        EXPECT_EQ(Utils::getFileTypeForExtension(c.extension), c.type) << c.label;
}

struct KindCase {
    int type;
    const char* extension;
    const char* folder;
    const char* mime;
};

TEST(FileTypeTable, defaultsPerKind)
{
    // Kind 0, kind 12 and the preference and duration kinds have no extension or folder and fall
    // back to the MIME type application; Other has a folder but no extension.
    const KindCase cases[] = {
        { 0, "", "", "application" },
        { FileTypePicture, "jpeg", "Pictures", "image" },
        { FileTypeVideo, "mov", "Videos", "video" },
        { FileTypeAudio, "mp3", "Audio", "audio" },
        { FileTypeText, "txt", "Text", "text" },
        { FileTypeWord, "doc", "MS Word", "application" },
        { FileTypeExcel, "xls", "MS Excel", "application" },
        { FileTypePowerPoint, "ppt", "MS PowerPoint", "application" },
        { FileTypePDF, "pdf", "Adobe Acrobat", "application" },
        { FileTypeFolderPreferences, "", "", "application" },
        { FileTypeDuration, "", "", "application" },
        { FileTypeOther, "", "Misc.", "application" },
        { 12, "", "", "application" },
    };
    for (const auto& kind : cases) {
        SCOPED_TRACE(kind.type);
        EXPECT_EQ(Utils::getExtensionForFileType(kind.type), kind.extension);
        EXPECT_EQ(Utils::getDefaultDirectoryNameForFileType(kind.type), kind.folder);
        EXPECT_EQ(Utils::getMIMETypeForFileType(kind.type), kind.mime);
    }
}

TEST(FileTypeTable, defaultExtensionGivesItsOwnKind)
{
    // Assumes the kinds from FileTypePicture to FileTypePDF are contiguous numbers; each default
    // extension must map back to its own kind.
    for (int type = FileTypePicture; type <= FileTypePDF; ++type)
        EXPECT_EQ(Utils::getFileTypeForExtension(Utils::getExtensionForFileType(type)), type);
}

}
