// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/ocr/TextRecognition.h"

namespace vellora {
namespace {

// Turns language lists and locales into names the recogniser has data for, and data files back
// into names. A '+' list is vetted part by part, first for its form and then for a readable data
// file. The form comes first because it lets no slash or dot into the path that IsInstalled
// builds. The default language goes from locale to name through a table and is kept only if its
// file can be read.
bool IsLanguageName(const std::string& Name) {
    if (Name.empty() || Name.size() > 32) return false;
    for (const char C : Name) {
        const bool Letter = (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
        if (!Letter && C != '_') return false;
    }
    return true;
}

bool IsInstalled(const std::string& Language) {
    const std::string Data = std::string(VELLORA_TESSDATA_DIR) + "/" + Language + ".traineddata";
    return ::access(Data.c_str(), R_OK) == 0;
}

// Debian names each language's data package after the recogniser's name for it.
std::string PackageOf(std::string Language) {
    // Package names take neither underscores nor capitals, so "chi_sim" gives
    // "tesseract-ocr-chi-sim".
    for (char& C : Language) {
        if (C == '_') C = '-';
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    }
    return "tesseract-ocr-" + Language;
}

// The recogniser's names of the languages a locale may name (ISO 639-1 first).
std::string LanguageOfLocale(const std::string& Locale) {
    static const std::map<std::string, std::string> Languages = {
        {"ar", "ara"}, {"bg", "bul"}, {"ca", "cat"}, {"cs", "ces"}, {"da", "dan"}, {"de", "deu"}, {"el", "ell"},
        {"en", "eng"}, {"es", "spa"}, {"et", "est"}, {"eu", "eus"}, {"fi", "fin"}, {"fr", "fra"}, {"gl", "glg"},
        {"he", "heb"}, {"hi", "hin"}, {"hr", "hrv"}, {"hu", "hun"}, {"id", "ind"}, {"it", "ita"}, {"ja", "jpn"},
        {"ko", "kor"}, {"lt", "lit"}, {"lv", "lav"}, {"nb", "nor"}, {"nl", "nld"}, {"nn", "nor"}, {"no", "nor"},
        {"pl", "pol"}, {"pt", "por"}, {"ro", "ron"}, {"ru", "rus"}, {"sk", "slk"}, {"sl", "slv"}, {"sr", "srp"},
        {"sv", "swe"}, {"th", "tha"}, {"tr", "tur"}, {"uk", "ukr"}, {"vi", "vie"},
    };
    // Chinese needs the region, which the table lookup cuts off, to choose the script. These two
    // come before the plain "zh" test, which would match them too.
    if (Locale.starts_with("zh_TW") || Locale.starts_with("zh_HK")) return "chi_tra";
    if (Locale.starts_with("zh")) return "chi_sim";
    // "de_DE.UTF-8" is cut to "de" and gives "deu". A locale without any separator is looked up
    // whole, so "C" finds nothing and gives an empty string.
    const auto It = Languages.find(Locale.substr(0, Locale.find_first_of("_.@")));
    return It == Languages.end() ? "" : It->second;
}

} // namespace

void CheckRecognitionLanguages(const std::string& Languages) {
    std::string::size_type From = 0;
    while (true) {
        const auto Plus = Languages.find('+', From);
        const std::string Language = Languages.substr(From, Plus == std::string::npos ? Plus : Plus - From);
        if (!IsLanguageName(Language))
            throw ERecognitionError("\"" + Languages +
                                    "\" is not a list of recognition languages; name them as eng or eng+deu.");
        if (!IsInstalled(Language))
            throw ERecognitionError("Text in the language \"" + Language +
                                    "\" cannot be recognised: its data is not installed; install the package " +
                                    PackageOf(Language) + ".");
        if (Plus == std::string::npos) return;
        // For "eng+deu" this moves From to 4, where "deu" starts. After a trailing '+' From equals
        // the length, substr gives an empty part, and the name check refuses the list.
        From = Plus + 1;
    }
}

std::vector<std::string> InstalledRecognitionLanguages() {
    std::vector<std::string> Languages;
    std::error_code Ignored;
    // With an error code passed, a folder that cannot be opened yields no entries, so the list
    // comes back empty.
    for (const auto& Entry : std::filesystem::directory_iterator(VELLORA_TESSDATA_DIR, Ignored)) {
        const std::string Name = Entry.path().filename().string();
        const std::string Suffix = ".traineddata";
        if (!Name.ends_with(Suffix)) continue;
        const std::string Language = Name.substr(0, Name.size() - Suffix.size());
        // "osd" finds a page's orientation and script; it reads no words.
        if (Language != "osd" && IsLanguageName(Language)) Languages.push_back(Language);
    }
    std::sort(Languages.begin(), Languages.end());
    return Languages;
}

std::string DefaultRecognitionLanguages() {
    for (const char* Variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* Value = std::getenv(Variable);
        if (!Value || !*Value) continue;
        const std::string Language = LanguageOfLocale(Value);
        // The first variable that is set and not empty decides, even when its language is
        // unusable: LC_ALL=C gives "eng" whatever LANG says.
        return !Language.empty() && IsInstalled(Language) ? Language : "eng";
    }
    return "eng";
}

} // namespace vellora
