#pragma once

#include <string>

namespace vellora {

// The pages of the main window, by their index in its page control; page 0 exists
// but nothing shows it.
enum PageIndex : int { MainPage = 0, WordPage = 1, PresentationPage = 2, PicturePage = 3 };

// The Browse dialogs' filters as description|pattern pairs: the original patterns
// first, then each further format the page takes.
inline constexpr char WordFilter[] = "*.doc|*.doc|*.docx|*.docx|*.docm|*.docm|*.dotx|*.dotx|*.rtf|*.rtf|*.odt|*.odt";
inline constexpr char PresentationFilter[] = "*.ppt|*.ppt|*.pps|*.pps|*.pptx|*.pptx|*.ppsx|*.ppsx|*.odp|*.odp";
inline constexpr char PictureFilter[] =
    "*.jpg|*.jpg|*.bmp|*.bmp|*.wmf|*.wmf|*.emf|*.emf|*.jpeg|*.jpeg|*.png|*.png|*.heic|*.heic|*.heif|*.heif|"
    "*.webp|*.webp|*.tif|*.tif|*.tiff|*.tiff|*.gif|*.gif";
inline constexpr char PdfFilter[] = "*.pdf|*.pdf";

// The page whose filter lists Path's extension (compared without regard to case),
// or MainPage when none does.
PageIndex PageForFile(const std::string& Path);

// Path with its extension (from the last '.' after the last '/') replaced by
// Extension, or Extension appended when it has none.
std::string ChangeFileExt(const std::string& Path, const std::string& Extension);

// The file name part of Path.
std::string ExtractFileName(const std::string& Path);

// "FileType: Word" for .doc, "FileType: PowerPoint" for .ppt, "FileType: Picture" for
// anything else, comparing the upper-cased extension.
std::string FileTypeText(const std::string& Path);

} // namespace vellora
