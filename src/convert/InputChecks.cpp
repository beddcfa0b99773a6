#include "convert/InputChecks.h"

#include <sys/stat.h>
#include <unistd.h>

namespace vellora {

namespace {

// Each kind words its messages a little differently; "%s" is the path.
struct CheckMessages {
    const char* EmptySource;
    const char* MissingSource;
    const char* EmptyTarget;
    const char* ReplaceQuestion;
    const char* CannotRemove;
};

constexpr CheckMessages WordMessages{
    "Word doc file can't for empty",
    "%s Document file does not exist",
    "pdfFiles can't for empty",
    "%sFile already exists, is deleted?",
    "%s Document file already exists, cannot be removed",
};

constexpr CheckMessages PPTMessages{
    "PPT Files can't for empty",
    "%s Document file does not exist",
    "pdf Files can't for empty",
    "%sFile already exists, Is deleted?",
    "%s Document file already exists, cannot be removed",
};

constexpr CheckMessages PictureMessages{
    "Picture files can't for empty",
    "%sPicture file does not exist",
    "pdfFiles can't for empty",
    "%s File already exists, is deleted?",
    "%sDocument file already exists, cannot be removed!",
};

std::string Format(const char* Template, const std::string& Path) {
    std::string Text = Template;
    const auto At = Text.find("%s");
    if (At != std::string::npos) Text.replace(At, 2, Path);
    return Text;
}

// A file, as opposed to a folder; links are followed.
bool FileExists(const std::string& Path, struct stat& St) {
    return ::stat(Path.c_str(), &St) == 0 && !S_ISDIR(St.st_mode);
}

bool Validate(const CheckMessages& Messages, const std::string& Source, const std::string& Target, IPrompt& Prompt) {
    struct stat SourceInfo {};
    struct stat TargetInfo {};
    if (Source.empty()) throw EInputError(Messages.EmptySource);
    if (!FileExists(Source, SourceInfo)) throw EInputError(Format(Messages.MissingSource, Source));
    if (Target.empty()) throw EInputError(Messages.EmptyTarget);
    if (!FileExists(Target, TargetInfo)) return true;

    // Replacing the target would delete the very file to be converted.
    if (SourceInfo.st_dev == TargetInfo.st_dev && SourceInfo.st_ino == TargetInfo.st_ino)
        throw EInputError(Target + " is the file to be converted; choose another PDF file");

    const std::string Question = Format(Messages.ReplaceQuestion, Target);
    if (!Prompt.ConfirmBox(Question, Question)) return false;
    if (::unlink(Target.c_str()) != 0) throw EInputError(Format(Messages.CannotRemove, Target));
    return true;
}

} // namespace

bool ValidateWordInput(const std::string& Source, const std::string& Target, IPrompt& Prompt) {
    return Validate(WordMessages, Source, Target, Prompt);
}

bool ValidatePPTInput(const std::string& Source, const std::string& Target, IPrompt& Prompt) {
    return Validate(PPTMessages, Source, Target, Prompt);
}

bool ValidatePictureInput(const std::string& Source, const std::string& Target, IPrompt& Prompt) {
    return Validate(PictureMessages, Source, Target, Prompt);
}

} // namespace vellora
