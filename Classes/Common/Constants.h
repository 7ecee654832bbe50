#pragma once

// Names shared by the whole application: fonts, the vault's folder names and the two property
// lists shared with the home-screen helper.

#include <string>

inline constexpr const char* cstrEmptyString = "";
inline constexpr const char* cstrDefaultFont = "HelveticaNeue-Bold";
inline constexpr const char* cstrDefaultRegularFont = "HelveticaNeue";

inline constexpr const char* cstrRootDirectoryName = "Quelvarin";
inline constexpr const char* cstrPicturesDirectoryName = "Pictures";
inline constexpr const char* cstrVideoDirectoryName = "Videos";
inline constexpr const char* cstrTextDirectoryName = "Text";
inline constexpr const char* cstrAudioDirectoryName = "Audio";
inline constexpr const char* cstrMSWordDirectoryName = "MS Word";
inline constexpr const char* cstrMSExcelDirectoryName = "MS Excel";
inline constexpr const char* cstrMSPowerPointDirectoryName = "MS PowerPoint";
inline constexpr const char* cstrPDFDirectoryName = "Adobe Acrobat";
inline constexpr const char* cstrMiscDirectoryName = "Misc.";

// The hide-behind record and the hidden-vault list live in the caches folder shared with the
// home-screen process; the vault loader never lists files of these names.
inline constexpr const char* cstrHideAsFileName = "_hideas.plist";
inline constexpr const char* cstrHiddenFileName = "_hidden_vault_quelvarin.plist";
std::string cstrHideAsPath();
std::string cstrHiddenPath();

// The vault application's own identifier among the home screen's applications: the choosers
// never offer it.
inline constexpr const char* cstrQuelvarinIdentifier = "com.tarnwick77.QuelvarinJB";
// What the screens that need the home-screen helper say when it does not answer.
inline constexpr const char* cstrMobileSubstrateErrorTitle = "Mobile Substrate Error";
inline constexpr const char* cstrMobileSubstrateErrorMessage
    = "Quelvarin addon isn't working. Try to reinstall Quelvarin. Be sure the mobile substrate is installed.";

// The kind of a vault file, from its name's extension.
enum FileTypeCode {
    FileTypePicture = 1,
    FileTypeVideo = 2,
    FileTypeAudio = 3,
    FileTypeText = 4,
    FileTypeWord = 5,
    FileTypeExcel = 6,
    FileTypePowerPoint = 7,
    FileTypePDF = 8,
    FileTypeFolderPreferences = 9,
    FileTypeDuration = 10,
    FileTypeOther = 11,
};
