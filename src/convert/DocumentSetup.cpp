#include "convert/DocumentSetup.h"

#include "platform/system/Shell.h"

namespace vellora {

void OpenWithShell(TPDFDocument& Document, IPrompt* Prompt) {
    Document.SetShellOpener([Prompt](const std::string& FileName) {
        const int Result = ShellOpen(FileName, "open");
        if (Result <= 32 && Prompt) {
            const ShellOpenMessage Message = ShellOpenError(Result, FileName);
            Prompt->ShowInformation(Message.Caption + ": " + Message.Text);
        }
    });
}

void PrepareDocument(TPDFDocument& Document, const std::string& TargetPath, const ConversionContext& Context) {
    Document.SetFileName(TargetPath);
    Document.SetAutoLaunch(Context.OpenAfterConversion);
    OpenWithShell(Document, Context.Prompt);
    Document.SetCompression(ctNone);
    Document.DocumentInfo().SetAuthor(Context.DocumentAuthor);
    Document.SetPageMode(pmUseOutlines);
    Document.SetPageLayout(plSinglePage);
    Document.NonEmbeddedFont().push_back("Impact");
    Document.BeginDoc();
}

void PrepareWordDocument(TPDFDocument& Document, const std::string& TargetPath) {
    Document.SetFileName(TargetPath);
    Document.SetCompression(ctNone);
    Document.SetPageMode(pmUseOutlines);
    Document.SetPageLayout(plSinglePage);
    Document.NonEmbeddedFont().push_back("Impact");
    Document.BeginDoc();
}

} // namespace vellora
