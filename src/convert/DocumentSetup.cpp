#include "convert/DocumentSetup.h"

namespace vellora {

void PrepareDocument(TPDFDocument& Document, const std::string& TargetPath, const ConversionContext& Context) {
    Document.SetFileName(TargetPath);
    Document.SetAutoLaunch(Context.OpenAfterConversion);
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
