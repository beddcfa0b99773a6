// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/style/PageStyleLayout.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>

#include "platform/office/TextDocument.h"
#include "platform/office/libreoffice/DocumentLoader.h"
#include "platform/office/libreoffice/LibreOfficeBridge.h"
#include "platform/office/libreoffice/PdfExport.h"
#include "platform/office/libreoffice/PdfNavigation.h"
#include "platform/office/libreoffice/PdfPageRenderer.h"
#include "platform/office/libreoffice/UnoConnection.h"

namespace vellora {
namespace {

using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

// The office measures in 1/100 mm, Word in twips (1/20 point); rounding to whole
// twips gives Word's own figures (A4 is 595.3 x 841.9 points).
float HundredthMmToPoints(sal_Int32 Value) {
    return static_cast<float>(std::lround(Value * 1440.0 / 2540.0)) / 20.0f;
}

float PointsToTwips(double Points) {
    return static_cast<float>(std::lround(Points * 20.0)) / 20.0f;
}

// A page style's size and the laid-out page's differ by more than rounding.
bool SizesDiffer(float Width, float Height, const PageSizePoints& Page) {
    return std::abs(Width - Page.Width) > 1.0 || std::abs(Height - Page.Height) > 1.0;
}

template <class T>
T Get(const Reference<css::beans::XPropertySet>& Properties, const char* Name) {
    T Value{};
    if (!(Properties->getPropertyValue(rtl::OUString::createFromAscii(Name)) >>= Value))
        throw OfficeError(std::string("The office gave no usable ") + Name);
    return Value;
}

sal_Int32 GetOr0(const Reference<css::beans::XPropertySet>& Properties, const char* Name) {
    const auto Info = Properties->getPropertySetInfo();
    if (!Info.is() || !Info->hasPropertyByName(rtl::OUString::createFromAscii(Name))) return 0;
    return Get<sal_Int32>(Properties, Name);
}

// The office's failures to picture a page or read its words, in the user's terms.
Picture RenderPage(const PdfPageRenderer& Renderer, const std::string& Path, int Index, const PageArea& Area, int Width,
                   int Height) {
    try {
        return Renderer.Render(Index, Area, Width, Height);
    } catch (const PdfRenderError& E) {
        throw OfficeError(std::string("Cannot picture page ") + std::to_string(Index) + " of " + Path + ": " +
                          E.what());
    }
}

PageWords ReadWords(const PdfPageRenderer& Renderer, const std::string& Path, int Index) {
    try {
        return Renderer.Words(Index);
    } catch (const PdfRenderError& E) {
        throw OfficeError(std::string("Cannot read the words of page ") + std::to_string(Index) + " of " + Path + ": " +
                          E.what());
    }
}

void CheckPage(int Index, int Count, const std::string& Path) {
    if (Index < 1 || Index > Count)
        throw OfficeError("Page " + std::to_string(Index) + " does not exist in " + Path + " (" +
                          std::to_string(Count) + " pages)");
}

// A reading of the export of its own, for a worker thread.
class ExportPageRenderer final : public ITextPageRenderer {
public:
    ExportPageRenderer(const std::string& PdfPath, std::string Path, int Count)
        : Path_(std::move(Path)), Count_(Count), Renderer_(Open(PdfPath, Path_)) {}

    Picture PagePicture(int Index, int Width, int Height) override {
        CheckPage(Index, Count_, Path_);
        const PageSizePoints Size = Renderer_->PageSize(Index);
        return RenderPage(*Renderer_, Path_, Index, PageArea{0, 0, Size.Width, Size.Height}, Width, Height);
    }

    Picture AreaPicture(int Index, double X, double Y, double AreaWidth, double AreaHeight, int Width,
                        int Height) override {
        CheckPage(Index, Count_, Path_);
        return RenderPage(*Renderer_, Path_, Index, PageArea{X, Y, AreaWidth, AreaHeight}, Width, Height);
    }

    PageWords Words(int Index) override {
        CheckPage(Index, Count_, Path_);
        return ReadWords(*Renderer_, Path_, Index);
    }

private:
    static std::unique_ptr<PdfPageRenderer> Open(const std::string& PdfPath, const std::string& Path) {
        try {
            return std::make_unique<PdfPageRenderer>(PdfPath);
        } catch (const PdfRenderError& E) {
            throw OfficeError("Cannot read the pages of " + Path + ": " + E.what());
        }
    }

    std::string Path_;
    int Count_;
    std::unique_ptr<PdfPageRenderer> Renderer_;
};

class LibreOfficeTextDocument final : public ITextDocument {
public:
    LibreOfficeTextDocument(std::shared_ptr<UnoConnection> Connection, std::string Path,
                            Reference<css::lang::XComponent> Document)
        : Connection_(std::move(Connection)), Path_(std::move(Path)), Document_(std::move(Document)) {
        // The export comes first: it finishes the layout (endnotes, say, are laid
        // out late), and its pages are the ones converted.
        ExportPages();
        Connection_->Guarded("laying out " + Path_, [&] { ReadLayout(); });
        if (Pages_.empty()) throw OfficeError(Path_ + " has no pages");
    }
    ~LibreOfficeTextDocument() override { Close(); }

    int PageCount() override { return static_cast<int>(Pages_.size()); }

    TextPageSetup PageSetup(int Index) override {
        CheckIndex(Index);
        const TextPageSetup Setup =
            Connection_->Guarded("reading the page set-up of page " + std::to_string(Index) + " of " + Path_,
                                 [&] { return LaidOutSetup(Index); });
        if (Setup.PageWidth <= Setup.LeftMargin + Setup.RightMargin ||
            Setup.PageHeight <= Setup.TopMargin + Setup.BottomMargin)
            throw OfficeError("Page " + std::to_string(Index) + " of " + Path_ +
                              " has no room for text inside its margins");
        return Setup;
    }

    Picture TextAreaPicture(int Index, int Width, int Height) override {
        const TextPageSetup S = PageSetup(Index);
        // What lies beyond the page's edge comes out blank, so the text area keeps
        // its place in the picture however narrow the margins.
        const PageArea Area{S.LeftMargin - TextAreaBand, S.TopMargin - TextAreaBand,
                            S.PageWidth - S.LeftMargin - S.RightMargin + 2 * TextAreaBand,
                            S.PageHeight - S.TopMargin - S.BottomMargin + 2 * TextAreaBand};
        return Render(Index, Area, Width, Height);
    }

    Picture PagePicture(int Index, int Width, int Height) override {
        CheckIndex(Index);
        const PageSizePoints Size = Renderer_->PageSize(Index);
        return Render(Index, PageArea{0, 0, Size.Width, Size.Height}, Width, Height);
    }

    Picture AreaPicture(int Index, double X, double Y, double AreaWidth, double AreaHeight, int Width,
                        int Height) override {
        CheckIndex(Index);
        return Render(Index, PageArea{X, Y, AreaWidth, AreaHeight}, Width, Height);
    }

    PageWords Words(int Index) override {
        CheckIndex(Index);
        return ReadWords(*Renderer_, Path_, Index);
    }

    std::unique_ptr<ITextPageRenderer> PageRenderer() override {
        CheckIndex(1);
        return std::make_unique<ExportPageRenderer>(PdfPath_, Path_, PageCount());
    }

    DocumentNavigation Navigation() override {
        CheckIndex(1);
        try {
            return ReadPdfNavigation(PdfPath_);
        } catch (const PdfRenderError& E) {
            throw OfficeError("Cannot read the links of " + Path_ + ": " + E.what());
        }
    }

    std::string PdfExport(std::optional<int> PhotoQuality) override {
        if (!Document_.is()) throw OfficeError(Path_ + " is already closed");
        // The export made on opening has the office's default quality; another
        // quality takes a second one, which then serves the pictures and words too.
        if (PhotoQuality != ExportQuality_) ExportPages(PhotoQuality);
        return PdfPath_;
    }

    void Close() override {
        Renderer_.reset();
        if (!PdfPath_.empty()) {
            std::error_code Ignored;
            std::filesystem::remove(PdfPath_, Ignored);
            PdfPath_.clear();
        }
        PageStyles_.clear();
        StyleSetups_.clear();
        if (Document_.is()) Connection_->CloseQuietly(Document_);
        Document_.clear();
    }

private:
    // An exported page as laid out: the page style that applies to it and its
    // number in the layout (which decides left and right on mirrored pages), or no
    // style for a page the view cursor cannot reach (a blank page the layout
    // inserted before an odd or even page, say).
    struct LaidOutPage {
        std::optional<rtl::OUString> Style;
        int LayoutNumber = 0;
    };

    void CheckIndex(int Index) const {
        if (!Document_.is()) throw OfficeError(Path_ + " is already closed");
        CheckPage(Index, static_cast<int>(Pages_.size()), Path_);
    }

    void ReadLayout() {
        Reference<css::frame::XModel> Model(Document_, UNO_QUERY_THROW);
        Reference<css::text::XTextViewCursorSupplier> Supplier(Model->getCurrentController(), UNO_QUERY_THROW);
        Reference<css::text::XPageCursor> Cursor(Supplier->getViewCursor(), UNO_QUERY_THROW);
        Reference<css::beans::XPropertySet> CursorProperties(Cursor, UNO_QUERY_THROW);
        Reference<css::style::XStyleFamiliesSupplier> Families(Document_, UNO_QUERY_THROW);
        PageStyles_.set(Families->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
        Cursor->jumpToLastPage();
        const int Count = std::max<int>(Cursor->getPage(), 0);
        std::vector<LaidOutPage> Layout(static_cast<std::size_t>(Count));
        for (int I = 1; I <= Count; ++I) {
            Layout[std::size_t(I - 1)].LayoutNumber = I;
            if (!Cursor->jumpToPage(static_cast<sal_Int16>(I)) || Cursor->getPage() != I) continue;
            Layout[std::size_t(I - 1)].Style = Get<rtl::OUString>(CursorProperties, "PageStyleName");
        }
        Layout_ = std::move(Layout);
        Pages_ = MatchExportedPages(Layout_, Renderer_->PageCount());
    }

    // The exported pages are the pages converted; the layout only lends them their
    // page styles. The export leaves out the blank pages the layout inserts, so
    // when it has as many pages as the layout has pages of their own, those are
    // its pages; when it has as many as the layout, page for page. Otherwise (the
    // layout still unfinished somewhere) page for page as far as the layout goes:
    // a page whose size then disagrees with its style's keeps no margins.
    static std::vector<LaidOutPage> MatchExportedPages(const std::vector<LaidOutPage>& Layout, int Exported) {
        std::vector<LaidOutPage> Own;
        for (const LaidOutPage& Page : Layout)
            if (Page.Style) Own.push_back(Page);
        if (static_cast<int>(Own.size()) == Exported) return Own;
        std::vector<LaidOutPage> Pages(static_cast<std::size_t>(std::max(Exported, 0)));
        for (int I = 0; I < Exported; ++I) {
            if (static_cast<std::size_t>(I) < Layout.size())
                Pages[std::size_t(I)] = Layout[std::size_t(I)];
            else
                Pages[std::size_t(I)].LayoutNumber = I + 1;
        }
        return Pages;
    }

    // Page pictures come from one PDF export of the whole document (made anew for
    // another quality of photographs); its pages are the pages converted.
    void ExportPages(std::optional<int> PhotoQuality = std::nullopt) {
        const std::string Target =
            Connection_->Process().PrivateFolder() + "word-" + std::to_string(++ExportCount) + ".pdf";
        const std::string Previous = std::exchange(PdfPath_, Target);
        // The pages the office's own export has: the blank pages the layout inserts
        // (so that a section starts on an odd page, say) are left out, as there.
        Renderer_ = ExportPdf(*Connection_, Document_, Target, "writer_pdf_Export", {{"IsSkipEmptyPages", true}},
                              "the pages of " + Path_, PhotoQuality);
        ExportQuality_ = PhotoQuality;
        if (!Previous.empty()) {
            std::error_code Ignored;
            std::filesystem::remove(Previous, Ignored);
        }
        if (Renderer_->PageCount() < 1) throw OfficeError(Path_ + " has no pages");
        // The same document exported again keeps its pages; should the count ever
        // differ, the pages are matched anew, as the export has them.
        if (!Pages_.empty() && Renderer_->PageCount() != PageCount())
            Pages_ = MatchExportedPages(Layout_, Renderer_->PageCount());
    }

    // Page Index's size and margins as its page style gives them, in Word's terms.
    // A style's figures are read from the office once per side (left or right page):
    // each is a round trip to the office, and a long document has few styles.
    TextPageSetup StyleSetup(const rtl::OUString& StyleName, int LayoutNumber) {
        const auto Key = std::make_pair(StyleName, LayoutNumber % 2);
        if (const auto Found = StyleSetups_.find(Key); Found != StyleSetups_.end()) return Found->second;
        const TextPageSetup Setup = ReadStyleSetup(StyleName, LayoutNumber);
        StyleSetups_.emplace(Key, Setup);
        return Setup;
    }

    TextPageSetup ReadStyleSetup(const rtl::OUString& StyleName, int LayoutNumber) {
        Reference<css::beans::XPropertySet> Style(PageStyles_->getByName(StyleName), UNO_QUERY_THROW);
        sal_Int32 Left = Get<sal_Int32>(Style, "LeftMargin");
        sal_Int32 Right = Get<sal_Int32>(Style, "RightMargin");
        sal_Int32 Top = Get<sal_Int32>(Style, "TopMargin");
        sal_Int32 Bottom = Get<sal_Int32>(Style, "BottomMargin");
        // The office's top and bottom margins end at the header and footer; Word's
        // text area starts below the header and ends above the footer.
        if (Get<bool>(Style, "HeaderIsOn")) Top += Get<sal_Int32>(Style, "HeaderHeight");
        if (Get<bool>(Style, "FooterIsOn")) Bottom += Get<sal_Int32>(Style, "FooterHeight");
        Left += GetOr0(Style, "GutterMargin");
        // Mirrored pages swap the side margins on left (even) pages.
        css::style::PageStyleLayout Layout = css::style::PageStyleLayout_ALL;
        Style->getPropertyValue("PageStyleLayout") >>= Layout;
        if (Layout == css::style::PageStyleLayout_MIRRORED && LayoutNumber % 2 == 0) std::swap(Left, Right);

        TextPageSetup Setup;
        Setup.PageWidth = HundredthMmToPoints(Get<sal_Int32>(Style, "Width"));
        Setup.PageHeight = HundredthMmToPoints(Get<sal_Int32>(Style, "Height"));
        Setup.LeftMargin = HundredthMmToPoints(Left);
        Setup.TopMargin = HundredthMmToPoints(Top);
        Setup.RightMargin = HundredthMmToPoints(Right);
        Setup.BottomMargin = HundredthMmToPoints(Bottom);
        return Setup;
    }

    // Page Index as laid out: the size of its exported page, the margins of its
    // page style; landscape when wider than high, as Word has it (some formats
    // carry no orientation flag of their own). A blank page borrows the margins of
    // the next page (else the one before) when that has the same size, as the
    // office sizes it after the page that follows; otherwise it has none.
    TextPageSetup LaidOutSetup(int Index) {
        TextPageSetup Setup = LaidOutSize(Index);
        Setup.Landscape = Setup.PageWidth > Setup.PageHeight;
        return Setup;
    }

    TextPageSetup LaidOutSize(int Index) {
        const PageSizePoints Page = Renderer_->PageSize(Index);
        const LaidOutPage& Laid = Pages_[static_cast<std::size_t>(Index - 1)];
        if (Laid.Style) {
            TextPageSetup Setup = StyleSetup(*Laid.Style, Laid.LayoutNumber);
            if (SizesDiffer(Setup.PageWidth, Setup.PageHeight, Page)) {
                Setup.PageWidth = PointsToTwips(Page.Width);
                Setup.PageHeight = PointsToTwips(Page.Height);
            }
            return Setup;
        }
        std::optional<rtl::OUString> Neighbour;
        for (int I = Index + 1; I <= PageCount() && !Neighbour; ++I) Neighbour = Pages_[std::size_t(I - 1)].Style;
        for (int I = Index - 1; I >= 1 && !Neighbour; --I) Neighbour = Pages_[std::size_t(I - 1)].Style;
        if (Neighbour) {
            const TextPageSetup Setup = StyleSetup(*Neighbour, Laid.LayoutNumber);
            if (!SizesDiffer(Setup.PageWidth, Setup.PageHeight, Page)) return Setup;
        }
        TextPageSetup Bare;
        Bare.PageWidth = PointsToTwips(Page.Width);
        Bare.PageHeight = PointsToTwips(Page.Height);
        return Bare;
    }

    Picture Render(int Index, const PageArea& Area, int Width, int Height) {
        return RenderPage(*Renderer_, Path_, Index, Area, Width, Height);
    }

    static inline std::atomic<int> ExportCount = 0;

    std::shared_ptr<UnoConnection> Connection_;
    std::string Path_;
    Reference<css::lang::XComponent> Document_;
    Reference<css::container::XNameAccess> PageStyles_;
    std::map<std::pair<rtl::OUString, int>, TextPageSetup> StyleSetups_;
    std::vector<LaidOutPage> Layout_; // the pages as the view cursor reaches them
    std::vector<LaidOutPage> Pages_;  // the exported pages
    std::string PdfPath_;
    std::optional<int> ExportQuality_;
    std::unique_ptr<PdfPageRenderer> Renderer_;
};

} // namespace

std::unique_ptr<ITextDocument> LibreOfficeBridge::OpenTextDocument(const std::string& Path) {
    UnoConnection& Connection = ConnectionForNextDocument();
    const auto Document = OpenDocument(Connection, Path, DocumentFamily::Text);
    try {
        return std::make_unique<LibreOfficeTextDocument>(Connection_, Path, Document);
    } catch (...) {
        Connection.CloseQuietly(Document);
        throw;
    }
}

} // namespace vellora
