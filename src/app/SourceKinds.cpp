// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SourceKinds.h"

#include "platform/system/Text.h"

namespace vellora {

namespace {

// Works out names, filters and window pages from a path and the table of source kinds. Every
// question about an extension goes through one rule: the last '.' counts only when it stands after
// the last '/', so "/a.b/c" has none and "/a.b/c.doc" has ".doc", dot included.
std::string::size_type ExtensionStart(const std::string& Path) {
    const auto Slash = Path.find_last_of('/');
    const auto Dot = Path.find_last_of('.');
    if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash)) return std::string::npos;
    return Dot;
}

std::string ExtractFileExt(const std::string& Path) {
    const auto Dot = ExtensionStart(Path);
    return Dot == std::string::npos ? std::string() : Path.substr(Dot);
}

} // namespace

std::string BrowseFilter(const SourceKind& Kind) {
    std::string Filter;
    for (const SourceExtension& Extension : Kind.Extensions)
        Filter += (Filter.empty() ? "*" : "|*") + Extension.Name + "|*" + Extension.Name;
    return Filter;
}

PageIndex PageForFile(const std::string& Path, const SourceKindTable& Table) {
    const SourceKind* Kind = SourceKindForFile(Path, Table);
    // The cast works only while the table's WindowPage numbers agree with PageIndex.
    return Kind ? static_cast<PageIndex>(Kind->WindowPage) : MainPage;
}

std::string ChangeFileExt(const std::string& Path, const std::string& Extension) {
    const auto Dot = ExtensionStart(Path);
    return (Dot == std::string::npos ? Path : Path.substr(0, Dot)) + Extension;
}

std::string ExtractFileName(const std::string& Path) {
    const auto Slash = Path.find_last_of('/');
    return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

std::string FileTypeText(const std::string& Path, const SourceKindTable& Table) {
    // A path without an extension gives an empty string here. It can match no label below, because
    // kinds with an empty LabelledExtension take the other branch.
    const std::string Extension = UpperAscii(ExtractFileExt(Path));
    const SourceKind* Rest = nullptr;
    for (const SourceKind& Kind : Table) {
        if (Kind.LabelledExtension.empty())
            Rest = &Kind;
        else if (UpperAscii(Kind.LabelledExtension) == Extension)
            return "FileType: " + Kind.Label;
    }
    return "FileType: " + (Rest ? Rest->Label : std::string());
}

} // namespace vellora
