// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/ConversionJob.h"

#include <exception>
#include <filesystem>
#include <vector>

#include "convert/ConvertErrors.h"
#include "convert/InputChecks.h"
#include "convert/SourceKindTable.h"
#include "convert/Watermark.h"
#include "convert/WordGuard.h"
#include "convert/WorkFolderScope.h"
#include "pdf/PdfErrors.h"
#include "platform/system/ScopeExit.h"

namespace vellora {

namespace {

// Answers the Word guard's question as the request says, or passes it on to the
// user; notices always reach the user.
class GuardPrompt final : public IPrompt {
public:
    GuardPrompt(IPrompt& User, RunningWordChoice Choice) : User_(User), Choice_(Choice) {}
    bool ConfirmBox(const std::string& Text, const std::string& Caption) override {
        switch (Choice_) {
        case RunningWordChoice::Ask: return User_.ConfirmBox(Text, Caption);
        case RunningWordChoice::End: return true;
        case RunningWordChoice::Leave: return false;
        }
        return false;
    }
    void ShowInformation(const std::string& Text) override { User_.ShowInformation(Text); }

private:
    IPrompt& User_;
    RunningWordChoice Choice_;
};

bool ValidateInput(const ConversionRequest& Request, IPrompt& Prompt) {
    const SourceKind& Kind = SourceKindOf(Request.Kind);
    if (!Kind.CheckInput) throw EConvertError("No input check is known for " + Kind.Command + " sources");
    return Kind.CheckInput(Request.Source, Request.Target, Prompt);
}

void RunDriver(const ConversionRequest& Request, ConversionContext& Context) {
    const SourceKind& Kind = SourceKindOf(Request.Kind);
    if (Kind.Office != OfficeFamily::None && !Context.Office)
        throw EConvertError("No office is available to open documents");
    if (!Kind.Convert) throw EConvertError("No driver converts " + Kind.Command + " sources");
    if (Request.Options.Pages == PageKind::Vector && Kind.ConvertAsVector)
        return Kind.ConvertAsVector(Request.Source, Request.Target, Request.Options, Context);
    Kind.Convert(Request.Source, Request.Target, Request.Options, Context);
}

// A sentence of the writer's as the rest of one of ours.
std::string Lowered(std::string Sentence) {
    if (!Sentence.empty() && Sentence[0] >= 'A' && Sentence[0] <= 'Z')
        Sentence[0] = static_cast<char>(Sentence[0] - 'A' + 'a');
    return Sentence;
}

// The kind's own sentence for a target the finished PDF could not replace.
std::string CannotRemove(const ConversionRequest& Request, int SystemError) {
    switch (Request.Kind) {
    case ConversionKind::WordDocument: return WordCannotRemove(Request.Target, SystemError);
    case ConversionKind::Presentation: return PPTCannotRemove(Request.Target, SystemError);
    case ConversionKind::Picture: break;
    }
    return PictureCannotRemove(Request.Target, SystemError);
}

ConversionOutcome Failed(std::string Message) {
    return {ConversionStatus::Failed, std::move(Message)};
}

// Path made absolute, with its existing part's links resolved.
std::filesystem::path Resolved(const std::string& Path) {
    std::error_code Ec;
    const auto Absolute = std::filesystem::absolute(Path, Ec);
    return std::filesystem::weakly_canonical(Absolute, Ec).lexically_normal();
}

bool LiesIn(const std::string& Path, const std::string& Folder) {
    if (Folder.empty()) return false;
    const auto Inside = Resolved(Path), Root = Resolved(Folder);
    auto I = Inside.begin();
    for (auto R = Root.begin(); R != Root.end(); ++R, ++I) {
        if (R->empty()) continue; // the trailing separator of "folder/"
        if (I == Inside.end() || *I != *R) return false;
    }
    return true;
}

// The checks that need the conversion's context.
void CheckAgainstContext(const ConversionRequest& Request, const ConversionContext& Context) {
    // The working folder is emptied after every conversion, the office's folder when
    // it ends: a PDF put there would be gone.
    std::vector<std::string> Emptied = Context.OtherWorkFolders;
    Emptied.push_back(Context.WorkFolder);
    if (Context.Office) Emptied.push_back(Context.Office->PrivateFolder());
    for (const std::string& Folder : Emptied)
        if (LiesIn(Request.Target, Folder))
            throw EInputError(Request.Target + " lies in a folder the converter empties after its work (" + Folder +
                              "); choose another place for the PDF file");
    // The office opens an empty file as a new, empty document instead of refusing it.
    std::error_code Ec;
    if (SourceKindOf(Request.Kind).Office != OfficeFamily::None &&
        std::filesystem::file_size(Request.Source, Ec) == 0 && !Ec)
        throw EInputError(Request.Source + " is empty; there is nothing to convert");
}

} // namespace

ConversionOutcome CheckConversion(const ConversionRequest& Request, ConversionContext& Context) {
    if (!Context.Prompt) return Failed("No one was given to answer the conversion's questions");
    Context.AgreedReplacement.reset();
    try {
        if (SourceKindOf(Request.Kind).GuardsAgainstWord) {
            GuardPrompt Guard(*Context.Prompt, Request.Options.RunningWord);
            if (!CheckWordNotRunning(Guard, Context.WordProcesses)) return {ConversionStatus::WordRunning, {}};
        }
        // Before the kind's own check asks to replace the target, unless that check
        // has its fixed messages to give first (an empty path, a missing source).
        std::error_code Ec;
        if (!Request.Source.empty() && !Request.Target.empty() && std::filesystem::is_regular_file(Request.Source, Ec))
            CheckAgainstContext(Request, Context);
        // What the target's name holds before its check may ask to replace it: only
        // that file is replaced later. Something that appears after this point is
        // never replaced, and one that vanishes leaves a free name.
        const std::optional<FileIdentity> AtTarget = IdentityOfName(Request.Target);
        if (!ValidateInput(Request, *Context.Prompt)) return {ConversionStatus::Declined, {}};
        Context.AgreedReplacement = AtTarget;
    } catch (const std::exception& E) {
        return Failed(E.what());
    }
    return {ConversionStatus::Ready, {}};
}

ConversionOutcome PerformConversion(const ConversionRequest& Request, ConversionContext& Context) {
    // Each conversion draws its own outline colours, so a pinned SOURCE_DATE_EPOCH
    // gives the same bytes whatever came before it in the batch.
    RandomStrokeColors Colors;
    IStrokeColorSource* const Given = Context.StrokeColors;
    if (!Given) Context.StrokeColors = &Colors;
    int Pages = 0;
    int* const GivenPages = Context.PagesPlaced;
    Context.PagesPlaced = &Pages;
    const ScopeExit Restore([&Context, Given, GivenPages] {
        Context.StrokeColors = Given;
        Context.PagesPlaced = GivenPages;
    });
    try {
        // Sources are spared when the folder is emptied: a picture may lie in it.
        const WorkFolderScope Folder(Context.WorkFolder, {Request.Source}, [&Context] {
            if (Context.Prompt)
                Context.Prompt->ShowInformation("Waiting for another conversion to finish with the working folder " +
                                                Context.WorkFolder);
        });
        try {
            RunDriver(Request, Context);
        } catch (const EPdfArchiveError& E) {
            if (Request.Options.PdfArchive != ArchiveChoice::Best) throw;
            // The first try left nothing behind; the plain PDF is made from the start.
            if (Context.Prompt)
                Context.Prompt->ShowInformation(Request.Source + " cannot be a PDF/A file, as " + Lowered(E.what()) +
                                                "; it is written as a plain PDF");
            ConversionRequest Plain = Request;
            Plain.Options.PdfArchive = ArchiveChoice::None;
            RunDriver(Plain, Context);
        }
    } catch (const ETargetNotReplaced& E) {
        // The old target stays as it was, and the new PDF is gone with its temporary
        // file: said as the check says it when it sees this coming.
        return Failed(CannotRemove(Request, E.SystemError()));
    } catch (const EPdfArchiveError& E) {
        // The writer's sentence is about the document; say which one.
        return Failed(Request.Source + " was not converted, as " + Lowered(E.what()));
    } catch (const std::exception& E) {
        // The driver's document has abandoned its half-written file, and the working
        // folder is emptied: nothing this run wrote is left.
        return Failed(E.what());
    } catch (...) {
        return Failed("The conversion of " + Request.Source + " failed for an unknown reason");
    }
    return {ConversionStatus::Converted, {}, Pages};
}

ConversionOutcome RunConversion(const ConversionRequest& Request, ConversionContext& Context) {
    const ConversionOutcome Checked = CheckConversion(Request, Context);
    if (Checked.Status != ConversionStatus::Ready) return Checked;
    return PerformConversion(Request, Context);
}

} // namespace vellora
