// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/WordDriver.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "convert/ConvertErrors.h"
#include "convert/DocumentSetup.h"
#include "convert/LinkLayer.h"
#include "convert/TextLayer.h"
#include "convert/Watermark.h"
#include "convert/WordPageImage.h"
#include "convert/WordPagePictures.h"
#include "platform/system/ScopeExit.h"

namespace vellora {

namespace {

// Word pictures the clipboard at 96 pixels per inch; the saved page is 0.8 of that.
constexpr double ClipboardScale = 0.8;

} // namespace

// The office is started inside the constructor, after the factory is set. ConnectWord swallows
// both kinds of office error it names, so an object can exist whose office never started.
TMyWord::TMyWord(IOfficeBridge& Office, ConversionOptions Options, const ConversionContext& Context, bool Visible)
    : Office_(Office), Options_(std::move(Options)), Context_(Context) {
    // The lambda holds this and reads Options_ and Context_ when it is called, so the object must
    // stay where it is while the factory is in use. Both export methods get their PDF document
    // from it.
    CreatePDFDocument = [this] {
        auto Document = NewConversionDocument(Context_);
        if (Options_.WordDocumentAuthor) Document->DocumentInfo().SetAuthor(*Options_.WordDocumentAuthor);
        return Document;
    };
    ConnectWord(Visible);
}

// A document still being written is abandoned by its own destructor.
TMyWord::~TMyWord() {
    // Needed after ExportByScreen, whose teardown frees only the PDF document. After
    // ExportByClipboard the source is already closed, and this call finds nothing to do.
    CloseActiveDocument(false);
}

void TMyWord::ConnectWord(bool /*Visible*/) {
    // Our own office starts here, so a missing or broken installation shows before
    // any document is touched.
    try {
        Office_.Start();
    } catch (const OfficeFolderError& E) {
        // The office is installed; its folder could not be made, and the notice says why.
        if (Context_.Prompt) Context_.Prompt->ShowInformation(E.what());
    } catch (const OfficeError&) {
        // As with Word, the notice is shown and the next call reports the failure.
        if (Context_.Prompt) Context_.Prompt->ShowInformation(NoWordMessage);
    }
}

// The previous document is closed before the new one is opened, so if opening throws, none is left
// open and Document() reports that.
void TMyWord::OpenDocument(const std::string& FileName, bool /*ReadOnly*/) {
    CloseActiveDocument(false);
    Document_ = Office_.OpenTextDocument(FileName);
}

ITextDocument& TMyWord::Document() {
    if (!Document_) throw OfficeError("No Word document is open");
    return *Document_;
}

int TMyWord::PageCount() {
    return Document().PageCount();
}

// Points are 72 to the inch and these pixels 96, rounded to the nearest: 451 points give 601.33,
// so 601 pixels.
int TMyWord::MetafilePixels(float Points) {
    return static_cast<int>(std::lround(static_cast<double>(Points) * 96.0 / 72.0));
}

// Nothing is rendered here. The page's layout goes to the caller and into Clipboard_, replacing
// the page noted before; PlanClipboardPicture then works out the picture from that record.
void TMyWord::CopyPageAsPicture(int PageNo, float& PageWidth, float& PageHeight, float& LeftMargin, float& TopMargin,
                                float& RightMargin, float& BottomMargin, bool& Landscape) {
    const TextPageSetup Setup = Document().PageSetup(PageNo);
    PageWidth = Setup.PageWidth;
    PageHeight = Setup.PageHeight;
    LeftMargin = Setup.LeftMargin;
    TopMargin = Setup.TopMargin;
    RightMargin = Setup.RightMargin;
    BottomMargin = Setup.BottomMargin;
    Landscape = Setup.Landscape;
    // The size is that of the text area, without margins: a page 595 x 842 points with margins of
    // 72 gives 451 x 698 points, so 601 x 931 pixels. The empty last field is the placement, which
    // PlanClipboardPicture fills in.
    Clipboard_ = ClipboardPicture{PageNo,
                                  MetafilePixels(PageWidth - LeftMargin - RightMargin),
                                  MetafilePixels(PageHeight - TopMargin - BottomMargin),
                                  Setup,
                                  {}};
}

// CopyPageAsPicture must have run for the open document. Width and Height receive the scaled size
// of the text area, while the saved picture has the size in Job, which can differ because it may
// show more than the text area.
void TMyWord::SaveClipboardPageImage(const std::string& FileName, int& Width, int& Height) {
    if (!Clipboard_) throw EConvertError("The clipboard holds no page picture to save as " + FileName);
    // The PDF page keeps the document's default size (A4), turned as the page is.
    const TextPageSetup& Setup = Clipboard_->Setup;
    long double PdfWidth = Setup.Landscape ? 842 : 595, PdfHeight = Setup.Landscape ? 595 : 842;
    // An open PDF page overrides the A4 default with its size as it stands; it is not turned here
    // to match the Word page.
    if (WordPDFDocument_ && WordPDFDocument_->CurrentPage()) {
        PdfWidth = WordPDFDocument_->CurrentPage()->Width();
        PdfHeight = WordPDFDocument_->CurrentPage()->Height();
    }
    const WordPageJob Job = PlanClipboardPicture(PdfWidth, PdfHeight, Width, Height);
    SaveWordPageImage(Document().AreaPicture(Job.Index, static_cast<double>(Job.Shown.X),
                                             static_cast<double>(Job.Shown.Y), static_cast<double>(Job.Shown.Width),
                                             static_cast<double>(Job.Shown.Height), Job.Width, Job.Height),
                      FileName, Options_.ExportQuality);
}

// Clipboard_ must be set: SaveClipboardPageImage checks it, and ExportByClipboard fills it just
// before the call. Width and Height are written only once the plan has succeeded, so a throw
// leaves the caller's values alone.
WordPageJob TMyWord::PlanClipboardPicture(long double PdfWidth, long double PdfHeight, int& Width, int& Height) {
    // Truncated, not rounded: 601 x 931 pixels become 480 x 744.
    const int W = static_cast<int>(Clipboard_->Width * ClipboardScale);
    const int H = static_cast<int>(Clipboard_->Height * ClipboardScale);
    // Margins that use up the page end here, which also keeps the division by W below from meeting
    // zero.
    if (W < 1 || H < 1)
        throw EConvertError("Page " + std::to_string(Clipboard_->PageNo) + " has no room for text to picture");
    const TextPageSetup& Setup = Clipboard_->Setup;
    const int TW = static_cast<int>(Setup.PageWidth - Setup.LeftMargin - Setup.RightMargin);
    // The height in points follows from the picture's proportions, not from the page's margins:
    // with TW 451 and a picture of 480 x 744, 451 * 744 / 480 is 699.05, so DH is 699.
    const int DH = static_cast<int>(static_cast<double>(TW) * H / W);
    const PagePlacement Placement = ClipboardPagePlacement(Setup, TW, DH, PdfWidth, PdfHeight);
    // Written as a negated comparison so that a size that is not a number is refused along with
    // zero and negative ones.
    if (!(Placement.Placed.Width > 0) || !(Placement.Placed.Height > 0))
        throw EConvertError("Page " + std::to_string(Clipboard_->PageNo) + " falls outside its PDF page");
    WordPageJob Job;
    Job.Index = Clipboard_->PageNo;
    Job.Shown = Placement.Shown;
    PlacementPixels(Placement, TW, DH, W, H, Job.Width, Job.Height);
    Clipboard_->Saved = Placement;
    Width = W;
    Height = H;
    return Job;
}

// The reference points into Clipboard_, so the next CopyPageAsPicture or CloseActiveDocument ends
// its life; copy the value to keep it. Before PlanClipboardPicture has run for the page, it is
// only the empty placement.
const PagePlacement& TMyWord::SavedPlacement() const {
    if (!Clipboard_) throw EConvertError("No page picture was saved");
    return Clipboard_->Saved;
}

// The noted page belongs to the document being closed, so it is dropped too; otherwise a later
// save would apply its layout to another document. Calling this with nothing open is harmless, and
// the argument has no effect.
void TMyWord::CloseActiveDocument(bool /*SaveChanges*/) {
    Clipboard_.reset();
    if (Document_) Document_->Close();
    Document_.reset();
}

void TMyWord::StampWatermark() {
    // The namespace must be spelled out: inside the class the plain name finds this member, which
    // takes no arguments.
    vellora::StampWatermark(*WordPDFDocument_->CurrentPage(), Options_, Context_);
}

// Works in two passes: the first plans each page through Clipboard_ and copies the results out,
// the second takes the finished pictures and builds the PDF pages.
void TMyWord::ExportByClipboard(const std::string& TargetPath) {
    // Done before the pages are counted and planned, so that the count, the plans and the pictures
    // all come from the document in the same state.
    ConvertListNumbersToText();
    const int N = PageCount();
    WordPDFDocument_ = CreatePDFDocument();
    WordPDFDocument_->SetAutoLaunch(Options_.OpenAfterConversion);
    ProgressScope Progress(Context_.Progress);
    Progress.Start(N);
    // In every case, also after an error: the list numbers back, the source closed
    // without saving, the PDF document freed (abandoning a half-written file).
    const ScopeExit Teardown([this] {
        UndoListNumbers();
        CloseActiveDocument(false);
        WordPDFDocument_.reset();
    });
    PrepareWordDocument(*WordPDFDocument_, TargetPath, ArchiveLevelOf(Options_.PdfArchive));
    const DocumentNavigation Navigation = Options_.Links ? Document().Navigation() : DocumentNavigation{};
    // Every page is planned from the office's layout first, so that the pictures can
    // be made on other threads while the pages are placed here in order. Each PDF
    // page starts at the size of the first and is turned as its Word page is.
    const TPDFPage& First = *WordPDFDocument_->CurrentPage();
    const int StartWidth = First.Width(), StartHeight = First.Height();
    std::vector<WordPageJob> Jobs;
    std::vector<TextPageSetup> Setups;
    std::vector<PagePlacement> Placed;
    for (int I = 1; I <= N; ++I) {
        float PageWidth, PageHeight, LeftMargin, TopMargin, RightMargin, BottomMargin;
        bool Landscape;
        CopyPageAsPicture(I, PageWidth, PageHeight, LeftMargin, TopMargin, RightMargin, BottomMargin, Landscape);
        // The plan needs the page size that SetOrientation will give later, as the PDF page does
        // not exist yet. From a start of 595 x 842, a landscape page is planned at 842 x 595 and a
        // portrait one at 595 x 842.
        const int Long = std::max(StartWidth, StartHeight), Short = std::min(StartWidth, StartHeight);
        int W = 0, H = 0;
        Jobs.push_back(PlanClipboardPicture(Landscape ? Long : Short, Landscape ? Short : Long, W, H));
        Setups.push_back(Clipboard_->Setup);
        Placed.push_back(SavedPlacement());
    }
    // Declared after Teardown and therefore destroyed before it, also when an exception leaves the
    // method, so the pictures are gone before their source document is closed.
    WordPagePictures Pictures(Document(), std::move(Jobs), Options_.ExportQuality, Options_.TextLayer,
                              Context_.PageWorkers);
    ExportPlacements Placements(static_cast<std::size_t>(N));
    for (int I = 1; I <= N; ++I) {
        const std::size_t At = static_cast<std::size_t>(I - 1);
        TPDFPage& Page = *WordPDFDocument_->CurrentPage();
        // The PDF page keeps A4; Word's page size gives the margins and the text
        // width, which place the page's picture.
        Page.SetOrientation(Setups[At].Landscape ? 1 : 0);
        // Must be called exactly once a page and in page order, as the result is matched with
        // Setups and Placed by position alone.
        WordPageResult Picture = Pictures.Next();
        const int Index =
            WordPDFDocument_->AddImageFromData(std::move(Picture.Jpeg), "the picture of page " + std::to_string(I));
        // The text area stands at (LeftMargin - 20, TopMargin - 20), TW + 40 wide
        // and DH + 40 high with its band (TW the text width truncated, DH the
        // height keeping the picture's proportions); the rest of the page around it.
        const PagePlacement& Shown = Placed[At];
        Page.DrawImage(Index, Shown.Placed.X, Shown.Placed.Y, Shown.Placed.Width, Shown.Placed.Height, 0);
        if (Options_.TextLayer) AddTextLayer(Page, Picture.Words, Shown.Shown, Shown.Placed);
        // The picture, the words and the links share one pair of rectangles; changing it for one
        // of them alone would shift them apart. The page index is 0-based and has to be taken
        // before NewPage adds another page.
        Placements[At] = {WordPDFDocument_->Pages().Count() - 1, Shown.Shown, Shown.Placed};
        StampWatermark();
        Progress.Step(1);
        // The document already has its first page, so a new one is added only between pages;
        // adding one after the last would leave a blank page at the end.
        if (I < N) WordPDFDocument_->NewPage();
    }
    // Waits until the last page is placed, because a link may lead forward to a page that had no
    // placement when its own page was drawn.
    AddNavigation(*WordPDFDocument_, Navigation, Placements);
    WordPDFDocument_->EndDoc();
}

// Pictures whole pages at one fixed pixel size and does not use Clipboard_. The source stays open
// afterwards, until the destructor or the next OpenDocument closes it.
void TMyWord::ExportByScreen(const std::string& TargetPath) {
    const ScreenSize& Screen = Options_.Screen;
    // Sizes equal to a limit are accepted. The check comes before the PDF document is created, so
    // a refused size leaves the target untouched.
    if (Screen.Width < MinScreenWidth || Screen.Height < MinScreenHeight || Screen.Width > MaxScreenWidth ||
        Screen.Height > MaxScreenHeight)
        throw EConvertError("A screen of " + std::to_string(Screen.Width) + " x " + std::to_string(Screen.Height) +
                            " pixels is outside the sizes the screen method takes (" + std::to_string(MinScreenWidth) +
                            " x " + std::to_string(MinScreenHeight) + " to " + std::to_string(MaxScreenWidth) + " x " +
                            std::to_string(MaxScreenHeight) + ")");
    // Only the screen's height affects the picture; its width is checked above and not used again
    // in this method.
    const int CaptureHeight = Screen.Height - CaptureTop - CaptureBottomGap;
    const int N = PageCount();
    WordPDFDocument_ = CreatePDFDocument();
    WordPDFDocument_->SetAutoLaunch(Options_.OpenAfterConversion);
    ProgressScope Progress(Context_.Progress);
    Progress.Start(N);
    const ScopeExit Teardown([this] { WordPDFDocument_.reset(); });
    PrepareWordDocument(*WordPDFDocument_, TargetPath, ArchiveLevelOf(Options_.PdfArchive));
    const DocumentNavigation Navigation = Options_.Links ? Document().Navigation() : DocumentNavigation{};
    std::vector<WordPageJob> Jobs;
    for (int Page = 1; Page <= N; ++Page) Jobs.push_back({Page, true, {}, CaptureWidth, CaptureHeight});
    WordPagePictures Pictures(Document(), std::move(Jobs), Options_.ExportQuality, Options_.TextLayer,
                              Context_.PageWorkers);
    ExportPlacements Placements(static_cast<std::size_t>(N));
    for (int Page = 1; Page <= N; ++Page) {
        WordPageResult Picture = Pictures.Next();
        const int Index =
            WordPDFDocument_->AddImageFromData(std::move(Picture.Jpeg), "the picture of page " + std::to_string(Page));
        TPDFPage& Current = *WordPDFDocument_->CurrentPage();
        // A landscape page stays landscape: the whole page is pictured, whatever its shape.
        Current.SetOrientation(Document().PageSetup(Page).Landscape ? 1 : 0);
        // The picture is as large as the page but starts at (20, 10), so on a page 595 wide it
        // runs to 615 and its right and bottom edges are cut off. The placements for words and
        // links must follow these same numbers.
        Current.DrawImage(Index, 20, 10, Current.Width(), Current.Height(), 0);
        if (Options_.TextLayer) {
            const PageWords& Words = Picture.Words;
            const PagePlacement Shown =
                ScreenPagePlacement(Words.PageWidth, Words.PageHeight, Current.Width(), Current.Height());
            AddTextLayer(Current, Words, Shown.Shown, Shown.Placed);
        }
        // There may be fewer page sizes than pages, and none when links are off; such a page keeps
        // its empty placement.
        if (static_cast<std::size_t>(Page) <= Navigation.PageSizes.size()) {
            const ExportPageSize& Size = Navigation.PageSizes[static_cast<std::size_t>(Page - 1)];
            const PagePlacement Shown = ScreenPagePlacement(Size.Width, Size.Height, Current.Width(), Current.Height());
            Placements[static_cast<std::size_t>(Page - 1)] = {WordPDFDocument_->Pages().Count() - 1, Shown.Shown,
                                                              Shown.Placed};
        }
        StampWatermark();
        Progress.Step(1);
        if (Page < N) WordPDFDocument_->NewPage();
    }
    AddNavigation(*WordPDFDocument_, Navigation, Placements);
    WordPDFDocument_->EndDoc();
}

// The method and the office are checked before TMyWord is built, since building it starts the
// office. Word's destructor closes the source on return and also when an export throws.
void ConvertWordDocument(const std::string& Source, const std::string& TargetPath, const ConversionOptions& Options,
                         ConversionContext& Context) {
    if (Options.WordMethod != WordMethodScreen && Options.WordMethod != WordMethodClipboard)
        throw EConvertError("No Word conversion method is chosen (" + std::to_string(Options.WordMethod) + ")");
    if (!Context.Office) throw EConvertError("No office is available to open documents");
    TMyWord Word(*Context.Office, Options, Context, Options.WordMethod == WordMethodScreen);
    Word.OpenDocument(Source, true);
    if (Options.WordMethod == WordMethodScreen)
        Word.ExportByScreen(TargetPath);
    else
        Word.ExportByClipboard(TargetPath);
}

} // namespace vellora
