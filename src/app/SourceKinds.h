// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "convert/SourceKindTable.h"

namespace vellora {

// The pages of the main window, by their index in its page control; page 0 exists
// but nothing shows it.
enum PageIndex : int { MainPage = 0, WordPage = 1, PresentationPage = 2, PicturePage = 3 };

// The Browse dialog's filter for Kind as description|pattern pairs, one per
// extension in the table's order: "*.doc|*.doc|*.docx|*.docx|...".
std::string BrowseFilter(const SourceKind& Kind);
inline constexpr char PdfFilter[] = "*.pdf|*.pdf";

// The page of the kind that lists Path's extension (compared without regard to
// case), or MainPage when none does.
PageIndex PageForFile(const std::string& Path, const SourceKindTable& Table = SourceKinds());

// Path with its extension (from the last '.' after the last '/') replaced by
// Extension, or Extension appended when it has none.
std::string ChangeFileExt(const std::string& Path, const std::string& Extension);

// The file name part of Path.
std::string ExtractFileName(const std::string& Path);

// "FileType: " and the label of the kind that labels Path's extension (compared
// upper-cased): "Word" for .doc, "PowerPoint" for .ppt, "Picture" for anything else.
std::string FileTypeText(const std::string& Path, const SourceKindTable& Table = SourceKinds());

} // namespace vellora
