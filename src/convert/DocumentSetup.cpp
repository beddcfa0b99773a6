// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/DocumentSetup.h"

#include <unistd.h>

#include <ctime>

#include "platform/image/SrgbProfile.h"
#include "platform/system/Interrupts.h"
#include "platform/system/Shell.h"
#include "platform/system/SourceDateEpoch.h"

namespace vellora {

namespace {

// The document's file, whose partial bytes an interruption (Ctrl-C) removes too.
class InterruptibleFileSink final : public IPDFSink {
public:
    // The unnamed InterruptHold is a temporary that lives until the delegated constructor has
    // returned, so one hold spans the creation of both members.
    InterruptibleFileSink(const std::string& FileName, TTargetPlacement Placement)
        : InterruptibleFileSink(FileName, std::move(Placement), InterruptHold()) {}
    void Write(const char* Data, std::size_t Length) override { File_.Write(Data, Length); }
    // An interruption either finds the finished PDF in place or removes the partial one.
    void Close() override {
        const InterruptHold Hold;
        File_.Close();
    }

private:
    // The hold lasts until the clean-up is registered: the partial file exists no
    // moment without it.
    InterruptibleFileSink(const std::string& FileName, TTargetPlacement Placement, const InterruptHold&)
        : File_(FileName, std::move(Placement)),
          Cleanup_([Partial = File_.TemporaryName()] { ::unlink(Partial.c_str()); }) {}

    // The order of these two members matters: File_ is built first because the clean-up copies its
    // temporary name, and it is destroyed last, after Cleanup_ has gone.
    TPDFFileSink File_;
    InterruptCleanup Cleanup_;
};

} // namespace

TPDFDateTime ConversionTime() {
    const auto Pinned = SourceDateEpoch();
    if (!Pinned) return LocalNow();
    const std::time_t Seconds = static_cast<std::time_t>(*Pinned);
    std::tm Utc{};
    // UTC and not local time, so the machine's time zone cannot change the stamp: 86400 gives 2
    // January 1970, 00:00:00, everywhere.
    gmtime_r(&Seconds, &Utc);
    return FromBrokenDown(Utc, 0);
}

std::unique_ptr<TPDFDocument> NewConversionDocument(const ConversionContext& Context) {
    auto Document = std::make_unique<TPDFDocument>(Context.Clock ? Context.Clock : ConversionTime);
    TTargetPlacement Placement;
    Placement.ReplaceAnything = false;
    Placement.Agreed = Context.AgreedReplacement;
    // Counted is a plain pointer to the document that will hold this callback; moving the
    // unique_ptr out to the caller does not move the document, so it stays valid. The page count
    // is stored before Given runs, so Given can already read it.
    Placement.BeforePlacing = [Given = Context.BeforeTargetPlaced, Pages = Context.PagesPlaced,
                               Counted = Document.get()] {
        if (Pages) *Pages = Counted->Pages().Count();
        if (Given) Given();
    };
    // Placement is captured by value because the factory is called after this function has
    // returned; each sink gets its own copy.
    Document->SetSinkFactory(
        [Placement](const std::string& Name) { return std::make_unique<InterruptibleFileSink>(Name, Placement); });
    IPrompt* Prompt = Context.Prompt;
    // The prompt pointer and the opener are copied out of Context, so Context itself may be gone
    // by then, but the prompt must still exist when the PDF is opened.
    Document->SetShellOpener([Prompt, Open = Context.Opener](const std::string& FileName) {
        const int Result = Open ? Open(FileName, "open") : ShellOpen(FileName, "open");
        // Follows the ShellExecute convention: 32 and below are error codes, 33 and above mean
        // success. Without a prompt a failure passes silently.
        if (Result <= 32 && Prompt) {
            const ShellOpenMessage Message = ShellOpenError(Result, FileName);
            Prompt->ShowInformation(Message.Caption + ": " + Message.Text);
        }
    });
    return Document;
}

void PrepareDocument(TPDFDocument& Document, const std::string& TargetPath, const ConversionOptions& Options) {
    Document.SetFileName(TargetPath);
    Document.SetAutoLaunch(Options.OpenAfterConversion);
    Document.SetCompression(ctNone);
    Document.DocumentInfo().SetAuthor(Options.DocumentAuthor);
    Document.SetPageMode(pmUseOutlines);
    Document.SetPageLayout(plSinglePage);
    Document.NonEmbeddedFont().push_back("Impact");
    // Before BeginDoc, so an unreadable colour profile raises while the document has not yet been
    // begun.
    SetDocumentArchive(Document, ArchiveLevelOf(Options.PdfArchive));
    Document.BeginDoc();
}

void PrepareWordDocument(TPDFDocument& Document, const std::string& TargetPath, TPDFArchiveLevel Archive) {
    Document.SetFileName(TargetPath);
    Document.SetCompression(ctNone);
    Document.SetPageMode(pmUseOutlines);
    Document.SetPageLayout(plSinglePage);
    Document.NonEmbeddedFont().push_back("Impact");
    SetDocumentArchive(Document, Archive);
    Document.BeginDoc();
}

TPDFArchiveLevel ArchiveLevelOf(ArchiveChoice Choice) {
    switch (Choice) {
    case ArchiveChoice::None: return TPDFArchiveLevel::None;
    case ArchiveChoice::A1b: return TPDFArchiveLevel::A1b;
    case ArchiveChoice::A2b:
    case ArchiveChoice::Best: return TPDFArchiveLevel::A2b;
    }
    // Reached only by a value outside the enumeration, which then counts as no archive. The switch
    // has no default, so a compiler can warn when a new choice is not handled.
    return TPDFArchiveLevel::None;
}

void SetDocumentArchive(TPDFDocument& Document, TPDFArchiveLevel Level) {
    // Leaving here keeps an ordinary PDF from depending on the colour profile, which is read only
    // for an archive level.
    if (Level == TPDFArchiveLevel::None) return;
    Document.SetArchive({Level, ReadSrgbProfile()});
}

} // namespace vellora
