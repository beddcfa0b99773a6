#include "app/SourceKinds.h"

#include "platform/system/Text.h"

namespace vellora {

namespace {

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

// Whether Filter's patterns include "*" + Extension.
bool FilterLists(const std::string& Filter, const std::string& Extension) {
    const std::string Pattern = "|*" + UpperAscii(Extension);
    const std::string Patterns = "|" + UpperAscii(Filter);
    for (auto At = Patterns.find(Pattern); At != std::string::npos; At = Patterns.find(Pattern, At + 1)) {
        const auto End = At + Pattern.size();
        if (End == Patterns.size() || Patterns[End] == '|' || Patterns[End] == ';') return true;
    }
    return false;
}

} // namespace

PageIndex PageForFile(const std::string& Path) {
    const std::string Extension = ExtractFileExt(Path);
    if (Extension.size() < 2) return MainPage;
    if (FilterLists(WordFilter, Extension)) return WordPage;
    if (FilterLists(PresentationFilter, Extension)) return PresentationPage;
    if (FilterLists(PictureFilter, Extension)) return PicturePage;
    return MainPage;
}

std::string ChangeFileExt(const std::string& Path, const std::string& Extension) {
    const auto Dot = ExtensionStart(Path);
    return (Dot == std::string::npos ? Path : Path.substr(0, Dot)) + Extension;
}

std::string ExtractFileName(const std::string& Path) {
    const auto Slash = Path.find_last_of('/');
    return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

std::string FileTypeText(const std::string& Path) {
    const std::string Extension = UpperAscii(ExtractFileExt(Path));
    if (Extension == ".DOC") return "FileType: Word";
    if (Extension == ".PPT") return "FileType: PowerPoint";
    return "FileType: Picture";
}

} // namespace vellora
