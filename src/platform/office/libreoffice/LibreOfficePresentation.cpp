// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <utility>
#include <vector>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/drawing/GraphicExportFilter.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XDrawPages.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XGraphicExportFilter.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/io/XOutputStream.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <rtl/ref.hxx>

#include "platform/office/libreoffice/CollectingOutputStream.h"
#include "platform/office/libreoffice/DocumentLoader.h"
#include "platform/office/libreoffice/LibreOfficeBridge.h"
#include "platform/office/libreoffice/OfficeStrands.h"
#include "platform/office/libreoffice/PdfExport.h"
#include "platform/office/libreoffice/PdfNavigation.h"
#include "platform/office/libreoffice/PdfPageRenderer.h"
#include "platform/office/libreoffice/PlainSlides.h"
#include "platform/office/libreoffice/UnoConnection.h"

namespace vellora {
namespace {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

std::string Utf8(const rtl::OUString& Text) {
    const rtl::OString Bytes = rtl::OUStringToOString(Text, RTL_TEXTENCODING_UTF8);
    return std::string(Bytes.getStr(), static_cast<std::size_t>(Bytes.getLength()));
}

// Bytes as the whole of the file at Path; errno says why not.
bool WriteFile(const std::string& Path, const std::string& Bytes) {
    std::FILE* File = std::fopen(Path.c_str(), "wb");
    if (!File) return false;
    const bool Written = std::fwrite(Bytes.data(), 1, Bytes.size(), File) == Bytes.size();
    const int WriteError = errno;
    if (std::fclose(File) != 0 || !Written) {
        if (!Written) errno = WriteError;
        return false;
    }
    return true;
}

// Line breaks and tabs of a title, which a bookmark shows on one line, as spaces;
// runs of them as one; none at either end.
std::string OneLine(const std::string& Text) {
    std::string Out;
    for (const char C : Text) {
        const bool Space = C == ' ' || C == '\n' || C == '\r' || C == '\t' || C == '\v';
        if (!Space)
            Out += C;
        else if (!Out.empty() && Out.back() != ' ')
            Out += ' ';
    }
    while (!Out.empty() && Out.back() == ' ') Out.pop_back();
    return Out;
}

// The first bookmark of Entries (at any depth) that goes to slide Page.
const OutlineEntry* EntryFor(const std::vector<OutlineEntry>& Entries, int Page) {
    for (const OutlineEntry& Entry : Entries) {
        if (Entry.Target.Page == Page) return &Entry;
        if (const OutlineEntry* Found = EntryFor(Entry.Children, Page)) return Found;
    }
    return nullptr;
}

// Whether Shape is a slide's title placeholder. The kind a shape names itself by
// costs one call to the office; asking for its services costs two, and a deck's
// outline asks this of every shape before each slide's title.
bool IsTitlePlaceholder(const Reference<css::drawing::XShape>& Shape) {
    if (!Shape.is()) return false;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return Shape->getShapeType() == "com.sun.star.presentation.TitleTextShape";
#pragma GCC diagnostic pop
}

class LibreOfficePresentation final : public IPresentation {
public:
    LibreOfficePresentation(std::shared_ptr<UnoConnection> Connection, std::string Path,
                            Reference<css::lang::XComponent> Document)
        : Connection_(std::move(Connection)), Path_(std::move(Path)), Document_(std::move(Document)) {
        ReadSlides();
    }
    ~LibreOfficePresentation() override { Close(); }

    int SlideCount() override {
        if (!Document_.is()) throw OfficeError(Path_ + " is already closed");
        return Connection_->Guarded("counting the slides of " + Path_, [&] { return Slides_->getCount(); });
    }

    SlideSize Size() override {
        return Connection_->Guarded("reading the slide size of " + Path_, [&] {
            SlideSize Size;
            if (Slides_->getCount() < 1) return Size;
            Reference<css::beans::XPropertySet> Slide(Slides_->getByIndex(0), UNO_QUERY_THROW);
            sal_Int32 Width = 0, Height = 0;
            Slide->getPropertyValue("Width") >>= Width;
            Slide->getPropertyValue("Height") >>= Height;
            // 1/100 mm; a slide without a usable size keeps the 4:3 default.
            if (Width > 0 && Height > 0) Size = {Width * 72.0 / 2540.0, Height * 72.0 / 2540.0};
            return Size;
        });
    }

    bool IsHidden(int Index) override {
        if (!Document_.is()) throw OfficeError(Path_ + " is already closed");
        if (Hidden_.empty()) ReadHidden();
        if (Index < 1 || static_cast<std::size_t>(Index) > Hidden_.size())
            throw OfficeError("Slide " + std::to_string(Index) + " does not exist in " + Path_);
        return Hidden_[static_cast<std::size_t>(Index - 1)] != 0;
    }

    void CountOutsidePicturesTime(std::chrono::steady_clock::duration Spent) override { PicturesTime_ += Spent; }

    // Slide pictures come from the office's own picture export, one call a slide. Rendering
    // them with poppler from a PDF export of the deck was measured slower, even on two
    // cores and even when the text layer has made that export anyway: on real decks
    // poppler takes longer over a slide than the office takes to export it.
    void ExportSlide(int Index, const std::string& JpegPath, int Width, int Height) override {
        if (Width <= 0 || Height <= 0) throw OfficeError("Slide pictures need a positive size");
        if (!Document_.is()) throw OfficeError(Path_ + " is already closed");
        if (Plain_) Reopen();
        const auto Started = std::chrono::steady_clock::now();
        const std::string What = "exporting slide " + std::to_string(Index) + " of " + Path_;
        // The picture comes back over the connection (a slide's JPEG holds kilobytes,
        // one of photos a few megabytes): a file for each would cost the office more
        // than its JPEG encoding.
        rtl::Reference<CollectingOutputStream> Stream = new CollectingOutputStream(MaxSlidePictureBytes);
        Connection_->Guarded(What, [&] {
            if (Index < 1 || Index > Slides_->getCount())
                throw OfficeError("Slide " + std::to_string(Index) + " does not exist in " + Path_);
            Reference<css::lang::XComponent> Slide(Slides_->getByIndex(Index - 1), UNO_QUERY_THROW);
            if (!PictureFilter_.is())
                PictureFilter_ = css::drawing::GraphicExportFilter::create(Connection_->Context());
            PictureFilter_->setSourceDocument(Slide);

            css::uno::Sequence<css::beans::PropertyValue> Data(3);
            auto* D = Data.getArray();
            D[0].Name = "PixelWidth";
            D[0].Value <<= sal_Int32(Width);
            D[1].Name = "PixelHeight";
            D[1].Value <<= sal_Int32(Height);
            D[2].Name = "Quality";
            D[2].Value <<= sal_Int32(90);
            css::uno::Sequence<css::beans::PropertyValue> Descriptor(3);
            auto* P = Descriptor.getArray();
            P[0].Name = "OutputStream";
            P[0].Value <<= Reference<css::io::XOutputStream>(Stream.get());
            P[1].Name = "MediaType";
            P[1].Value <<= rtl::OUString("image/jpeg");
            P[2].Name = "FilterData";
            P[2].Value <<= Data;
            if (!PictureFilter_->filter(Descriptor)) throw OfficeError("The office refused " + What);
        });
        PicturesTime_ += std::chrono::steady_clock::now() - Started;
        const std::string Picture = Stream->Take();
        if (Picture.empty()) throw OfficeError("The office wrote no picture while " + What);
        if (!WriteFile(JpegPath, Picture))
            throw OfficeError("Cannot write the picture of slide " + std::to_string(Index) + " to " + JpegPath + ": " +
                              std::strerror(errno));
    }

    PageWords SlideWords(int Index) override {
        if (!Document_.is()) throw OfficeError(Path_ + " is already closed");
        if (!Words_) ExportWords();
        if (Index < 1 || Index > Words_->PageCount())
            throw OfficeError("Slide " + std::to_string(Index) + " does not exist in " + Path_);
        try {
            return Words_->Words(Index);
        } catch (const PdfRenderError& E) {
            throw OfficeError(std::string("Cannot read the words of slide ") + std::to_string(Index) + " of " + Path_ +
                              ": " + E.what());
        }
    }

    DocumentNavigation Navigation() override {
        if (!Document_.is()) throw OfficeError(Path_ + " is already closed");
        // The deck's own export, when made, has the links and pages the words'
        // export would have: reading it saves the office a second export.
        const bool FromDeck = Renderer_ != nullptr;
        if (!FromDeck && !Words_) ExportWords();
        const std::string& Pdf = FromDeck ? PdfPath_ : WordsPdf_;
        const int Slides = (FromDeck ? Renderer_ : Words_)->PageCount();
        DocumentNavigation Out;
        try {
            Out = ReadPdfNavigation(Pdf);
        } catch (const PdfRenderError& E) {
            throw OfficeError("Cannot read the links of " + Path_ + ": " + E.what());
        }
        // One bookmark per slide, whatever the export's outline holds.
        std::vector<OutlineEntry> Exported = std::move(Out.Outline);
        Out.Outline.clear();
        const std::vector<std::string> Titles = SlideTitles(Slides);
        for (int I = 1; I <= Slides; ++I) {
            OutlineEntry Entry;
            Entry.Target.Page = I;
            Entry.Title = Titles[static_cast<std::size_t>(I - 1)];
            if (Entry.Title.empty())
                if (const OutlineEntry* Named = EntryFor(Exported, I)) Entry.Title = Named->Title;
            if (Entry.Title.empty()) Entry.Title = SlideName(I);
            Out.Outline.push_back(std::move(Entry));
        }
        return Out;
    }

    std::string PdfExport(std::optional<int> PhotoQuality) override {
        if (!Document_.is()) throw OfficeError(Path_ + " is already closed");
        if (!Renderer_ || PhotoQuality != ExportQuality_) ExportDeck(PhotoQuality);
        return PdfPath_;
    }

    void Close() override {
        Renderer_.reset();
        Words_.reset();
        for (std::string* Pdf : {&PdfPath_, &WordsPdf_}) {
            std::error_code Ignored;
            if (!Pdf->empty()) std::filesystem::remove(*Pdf, Ignored);
            Pdf->clear();
        }
        Pages_.clear();
        Slides_.clear();
        // It holds on to the last slide it drew.
        PictureFilter_.clear();
        if (Document_.is()) Connection_->CloseQuietly(Document_);
        Document_.clear();
    }

private:
    // The text of each of the first Slides slides' title placeholder, on one line;
    // empty without one. Every call goes to the office and back, so a slide costs
    // as few as can be: a slide is its own list of shapes and a shape names its
    // kind, with no interface to ask for on the way; only a title's text takes two
    // more.
    std::vector<std::string> SlideTitles(int Slides) {
        std::vector<std::string> Titles(static_cast<std::size_t>(Slides));
        const sal_Int32 InDeck = SlideCount();
        const sal_Int32 Last = std::min<sal_Int32>(Slides, InDeck);
        // A block of slides at a time under the call time limit, as for ReadHidden.
        for (sal_Int32 First = 0; First < Last; First += SlideBlock) {
            const sal_Int32 End = std::min(Last, First + SlideBlock);
            Connection_->Guarded("reading the titles of slides " + std::to_string(First + 1) + " to " +
                                     std::to_string(End) + " of " + Path_,
                                 [&] {
                                     ForEachSlide(First, End, [&](sal_Int32 Index) {
                                         Titles[static_cast<std::size_t>(Index)] = TitleOf(Index);
                                     });
                                 });
        }
        return Titles;
    }

    // The title of slide Index (0-based), inside a guarded call.
    std::string TitleOf(sal_Int32 Index) {
        const Reference<css::drawing::XDrawPage>& Slide = Page(Index);
        if (!Slide.is()) return std::string();
        const sal_Int32 Count = Slide->getCount();
        for (sal_Int32 I = 0; I < Count; ++I) {
            Reference<css::drawing::XShape> Shape;
            if (!(Slide->getByIndex(I) >>= Shape) || !IsTitlePlaceholder(Shape)) continue;
            Reference<css::text::XTextRange> Text(Shape, UNO_QUERY);
            if (!Text.is()) continue;
            std::string Title = OneLine(Utf8(Text->getString()));
            if (!Title.empty()) return Title;
        }
        return std::string();
    }

    // Read(Index) for slides First to End - 1 (0-based), inside a guarded call, on
    // several strands at once.
    template <class F>
    void ForEachSlide(sal_Int32 First, sal_Int32 End, F&& Read) {
        if (First >= End) return;
        Page(First); // the list of slides is sized before the strands share it
        InStrands(First, End, Read);
    }

    // Slide Index (0-based), inside a guarded call; each is asked of the office once.
    const Reference<css::drawing::XDrawPage>& Page(sal_Int32 Index) {
        if (Pages_.empty()) Pages_.resize(static_cast<std::size_t>(std::max<sal_Int32>(0, Slides_->getCount())));
        if (Index < 0 || static_cast<std::size_t>(Index) >= Pages_.size())
            throw OfficeError("Slide " + std::to_string(Index + 1) + " does not exist in " + Path_);
        Reference<css::drawing::XDrawPage>& Slide = Pages_[static_cast<std::size_t>(Index)];
        if (!Slide.is()) Slides_->getByIndex(Index) >>= Slide;
        return Slide;
    }

    // Which slides are hidden, all read at the first question, a block of slides
    // at a time under the call time limit (arming it for each slide would wake the
    // watchdog twice a slide).
    void ReadHidden() {
        const sal_Int32 Slides = SlideCount();
        std::vector<char> Hidden(static_cast<std::size_t>(std::max<sal_Int32>(0, Slides)));
        for (sal_Int32 First = 0; First < Slides; First += SlideBlock) {
            const sal_Int32 End = std::min(Slides, First + SlideBlock);
            Connection_->Guarded(
                "reading slides " + std::to_string(First + 1) + " to " + std::to_string(End) + " of " + Path_, [&] {
                    ForEachSlide(First, End, [&](sal_Int32 Index) {
                        Reference<css::beans::XPropertySet> Slide(Page(Index), UNO_QUERY_THROW);
                        bool Visible = true;
                        Slide->getPropertyValue("Visible") >>= Visible;
                        Hidden[static_cast<std::size_t>(Index)] = Visible ? 0 : 1;
                    });
                });
        }
        Hidden_ = std::move(Hidden);
    }

    // The slide's name as the office gives it ("Slide 3" unless the author named it).
    std::string SlideName(int Index) {
        return Connection_->Guarded("reading the name of slide " + std::to_string(Index) + " of " + Path_, [&] {
            Reference<css::container::XNamed> Named(Slides_->getByIndex(Index - 1), UNO_QUERY);
            std::string Name = Named.is() ? OneLine(Utf8(Named->getName())) : std::string();
            return Name.empty() ? "Slide " + std::to_string(Index) : Name;
        });
    }

    void ReadSlides() {
        Slides_ = Connection_->Guarded("reading the slides of " + Path_, [&] {
            Reference<css::drawing::XDrawPagesSupplier> Supplier(Document_, UNO_QUERY_THROW);
            return Reference<css::container::XIndexAccess>(Supplier->getDrawPages(), UNO_QUERY_THROW);
        });
    }

    // The deck as its file has it again, after its shapes were made plain for the words.
    void Reopen() {
        Pages_.clear();
        Slides_.clear();
        Connection_->CloseQuietly(Document_);
        Document_.clear();
        Document_ = OpenDocument(*Connection_, Path_, DocumentFamily::Presentation);
        Plain_ = false;
        ReadSlides();
    }

    // The words and links come from one PDF export of the whole deck, made on first
    // need: one page per slide, hidden slides included, as the slide pictures have
    // them. The shapes' effects are taken off first (the words stand where they
    // were), which makes the export cheap beside the pictures; should it still take
    // longer than they did, it is given up rather than holding the pictures back.
    void ExportWords() {
        if (!WordsLeftOut_.empty()) throw OfficeWordsLeftOutError(WordsLeftOut_);
        const auto Started = std::chrono::steady_clock::now();
        const OfficeOptions& Options = Connection_->Process().Options();
        std::optional<std::chrono::milliseconds> Budget;
        if (PicturesTime_.count() > 0)
            Budget =
                std::max(Options.WordsTimeFloor,
                         std::chrono::duration_cast<std::chrono::milliseconds>(PicturesTime_ * Options.WordsTimeShare));
        const int Slides = SlideCount();
        if (!WordsPdf_.empty()) {
            std::error_code Ignored;
            std::filesystem::remove(WordsPdf_, Ignored);
        }
        WordsPdf_ = NewExportPath();
        try {
            // Plain from the first change on, however far the changes get.
            Plain_ = true;
            TakeOffShapeEffects(*Connection_, Document_, Path_);
            std::optional<std::chrono::milliseconds> Left;
            if (Budget)
                Left = std::max(std::chrono::milliseconds(1),
                                *Budget - std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - Started));
            Words_ = ExportPdf(*Connection_, Document_, WordsPdf_, "impress_pdf_Export",
                               {{"ExportHiddenSlides", true}, {"IsSkipEmptyPages", false}, {"ExportNotesPages", false}},
                               "the words of " + Path_, std::nullopt, Left);
        } catch (const OfficeTimeoutError&) {
            std::error_code Ignored;
            std::filesystem::remove(WordsPdf_, Ignored);
            if (!Budget) throw;
            WordsLeftOut_ = "The searchable text and links of " + Path_ +
                            " were left out: the office took longer over them than over its slide pictures";
            throw OfficeWordsLeftOutError(WordsLeftOut_);
        }
        if (const int Pages = Words_->PageCount(); Pages != Slides) {
            Words_.reset();
            throw OfficeError("The office exported " + std::to_string(Pages) + " pages of " + Path_ + " but it has " +
                              std::to_string(Slides) + " slides");
        }
    }

    std::string NewExportPath() {
        return Connection_->Process().PrivateFolder() + "slides-" + std::to_string(++ExportCount) + ".pdf";
    }

    // The office's own export of the deck as its file has it.
    void ExportDeck(std::optional<int> PhotoQuality = std::nullopt) {
        if (Plain_) Reopen();
        const std::string Target = NewExportPath();
        const std::string Previous = std::exchange(PdfPath_, Target);
        if (!Previous.empty()) {
            Renderer_.reset();
            std::error_code Ignored;
            std::filesystem::remove(Previous, Ignored);
        }
        const int Slides = SlideCount();
        Renderer_ = ExportPdf(*Connection_, Document_, Target, "impress_pdf_Export",
                              {{"ExportHiddenSlides", true}, {"IsSkipEmptyPages", false}, {"ExportNotesPages", false}},
                              "the slides of " + Path_, PhotoQuality);
        ExportQuality_ = PhotoQuality;
        if (const int Pages = Renderer_->PageCount(); Pages != Slides) {
            Renderer_.reset();
            throw OfficeError("The office exported " + std::to_string(Pages) + " pages of " + Path_ + " but it has " +
                              std::to_string(Slides) + " slides");
        }
    }

    static inline std::atomic<int> ExportCount = 0;
    // A slide's picture, even of photos at the largest size, holds far less.
    static constexpr std::size_t MaxSlidePictureBytes = 64u << 20;
    // How many slides are read under one call time limit.
    static constexpr sal_Int32 SlideBlock = 100;

    std::shared_ptr<UnoConnection> Connection_;
    std::string Path_;
    Reference<css::lang::XComponent> Document_;
    Reference<css::container::XIndexAccess> Slides_;
    // The slides as asked for so far, and whether each is hidden (empty: not read).
    std::vector<Reference<css::drawing::XDrawPage>> Pages_;
    std::vector<char> Hidden_;
    std::string PdfPath_;
    std::optional<int> ExportQuality_;
    std::unique_ptr<PdfPageRenderer> Renderer_;
    // The office's picture filter, made once for all the slides' pictures.
    Reference<css::drawing::XGraphicExportFilter> PictureFilter_;
    // Whether the shapes' effects are off in the office's copy of the deck.
    bool Plain_ = false;
    // The export the words and links are read from, and why there is none.
    std::string WordsPdf_;
    std::unique_ptr<PdfPageRenderer> Words_;
    std::string WordsLeftOut_;
    // How long the office took over the slide pictures so far.
    std::chrono::steady_clock::duration PicturesTime_{};
};

} // namespace

std::unique_ptr<IPresentation> LibreOfficeBridge::OpenPresentation(const std::string& Path) {
    UnoConnection& Connection = ConnectionForNextDocument();
    const auto Document = OpenDocument(Connection, Path, DocumentFamily::Presentation);
    try {
        return std::make_unique<LibreOfficePresentation>(Connection_, Path, Document);
    } catch (...) {
        Connection.CloseQuietly(Document);
        throw;
    }
}

} // namespace vellora
