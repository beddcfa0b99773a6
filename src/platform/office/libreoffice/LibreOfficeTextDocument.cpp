// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <filesystem>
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

class LibreOfficeTextDocument final : public ITextDocument {
public:
    LibreOfficeTextDocument(std::shared_ptr<UnoConnection> Connection, std::string Path,
                            Reference<css::lang::XComponent> Document)
        : Connection_(std::move(Connection)), Path_(std::move(Path)), Document_(std::move(Document)) {
        Connection_->Guarded("laying out " + Path_, [&] { ReadLayout(); });
        if (Pages_.empty()) throw OfficeError(Path_ + " has no pages");
        ExportPages();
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

    PageWords Words(int Index) override {
        CheckIndex(Index);
        try {
            return Renderer_->Words(Index);
        } catch (const PdfRenderError& E) {
            throw OfficeError(std::string("Cannot read the words of page ") + std::to_string(Index) + " of " + Path_ +
                              ": " + E.what());
        }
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
        if (Document_.is()) Connection_->CloseQuietly(Document_);
        Document_.clear();
    }

private:
    // A page as laid out: the page style that applies to it, or none for a blank
    // page the layout inserted (before an odd or even page, say), which the view
    // cursor cannot reach.
    struct LaidOutPage {
        std::optional<rtl::OUString> Style;
    };

    void CheckIndex(int Index) const {
        if (!Document_.is()) throw OfficeError(Path_ + " is already closed");
        const int Count = static_cast<int>(Pages_.size());
        if (Index < 1 || Index > Count)
            throw OfficeError("Page " + std::to_string(Index) + " does not exist in " + Path_ + " (" +
                              std::to_string(Count) + " pages)");
    }

    void ReadLayout() {
        Reference<css::frame::XModel> Model(Document_, UNO_QUERY_THROW);
        Reference<css::text::XTextViewCursorSupplier> Supplier(Model->getCurrentController(), UNO_QUERY_THROW);
        Reference<css::text::XPageCursor> Cursor(Supplier->getViewCursor(), UNO_QUERY_THROW);
        Reference<css::beans::XPropertySet> CursorProperties(Cursor, UNO_QUERY_THROW);
        Reference<css::style::XStyleFamiliesSupplier> Families(Document_, UNO_QUERY_THROW);
        PageStyles_.set(Families->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
        Cursor->jumpToLastPage();
        const int Count = Cursor->getPage();
        Pages_.assign(static_cast<std::size_t>(std::max(Count, 0)), {});
        for (int I = 1; I <= Count; ++I) {
            if (!Cursor->jumpToPage(static_cast<sal_Int16>(I)) || Cursor->getPage() != I) continue;
            Pages_[static_cast<std::size_t>(I - 1)].Style = Get<rtl::OUString>(CursorProperties, "PageStyleName");
        }
    }

    // Page pictures come from one PDF export of the whole document; its pages are
    // the pages as laid out, blank ones included.
    void ExportPages(std::optional<int> PhotoQuality = std::nullopt) {
        const std::string Target =
            Connection_->Process().PrivateFolder() + "word-" + std::to_string(++ExportCount) + ".pdf";
        const std::string Previous = std::exchange(PdfPath_, Target);
        // Blank pages the layout inserts must stay, or page numbers would shift.
        Renderer_ = ExportPdf(*Connection_, Document_, Target, "writer_pdf_Export", {{"IsSkipEmptyPages", false}},
                              "the pages of " + Path_, PhotoQuality);
        ExportQuality_ = PhotoQuality;
        if (!Previous.empty()) {
            std::error_code Ignored;
            std::filesystem::remove(Previous, Ignored);
        }
        if (Renderer_->PageCount() != PageCount())
            throw OfficeError("The office exported " + std::to_string(Renderer_->PageCount()) + " pages of " + Path_ +
                              " but laid out " + std::to_string(PageCount()));
    }

    // Page Index's size and margins as its page style gives them, in Word's terms.
    TextPageSetup StyleSetup(const rtl::OUString& StyleName, int Index) {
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
        if (Layout == css::style::PageStyleLayout_MIRRORED && Index % 2 == 0) std::swap(Left, Right);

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
        const auto& Style = Pages_[static_cast<std::size_t>(Index - 1)].Style;
        if (Style) {
            TextPageSetup Setup = StyleSetup(*Style, Index);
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
            const TextPageSetup Setup = StyleSetup(*Neighbour, Index);
            if (!SizesDiffer(Setup.PageWidth, Setup.PageHeight, Page)) return Setup;
        }
        TextPageSetup Bare;
        Bare.PageWidth = PointsToTwips(Page.Width);
        Bare.PageHeight = PointsToTwips(Page.Height);
        return Bare;
    }

    Picture Render(int Index, const PageArea& Area, int Width, int Height) {
        try {
            return Renderer_->Render(Index, Area, Width, Height);
        } catch (const PdfRenderError& E) {
            throw OfficeError(std::string("Cannot picture page ") + std::to_string(Index) + " of " + Path_ + ": " +
                              E.what());
        }
    }

    static inline int ExportCount = 0;

    std::shared_ptr<UnoConnection> Connection_;
    std::string Path_;
    Reference<css::lang::XComponent> Document_;
    Reference<css::container::XNameAccess> PageStyles_;
    std::vector<LaidOutPage> Pages_;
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
