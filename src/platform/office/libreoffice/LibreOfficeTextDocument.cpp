#include <cmath>
#include <filesystem>
#include <optional>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/PageStyleLayout.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>

#include "platform/office/TextDocument.h"
#include "platform/office/libreoffice/LibreOfficeBridge.h"
#include "platform/office/libreoffice/PdfPageRenderer.h"
#include "platform/office/libreoffice/UnoConnection.h"

namespace vellora {
namespace {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

constexpr char WordFilter[] = "MS Word 97";
constexpr char TextDocumentService[] = "com.sun.star.text.TextDocument";

// The office measures in 1/100 mm, Word in twips (1/20 point); rounding to whole
// twips gives Word's own figures (A4 is 595.3 x 841.9 points).
float HundredthMmToPoints(sal_Int32 Value) {
    return static_cast<float>(std::lround(Value * 1440.0 / 2540.0)) / 20.0f;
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
        Connection_->Guarded("laying out " + Path_, [&] {
            Reference<css::frame::XModel> Model(Document_, UNO_QUERY_THROW);
            Reference<css::text::XTextViewCursorSupplier> Supplier(Model->getCurrentController(), UNO_QUERY_THROW);
            Cursor_.set(Supplier->getViewCursor(), UNO_QUERY_THROW);
            Reference<css::style::XStyleFamiliesSupplier> Families(Document_, UNO_QUERY_THROW);
            PageStyles_.set(Families->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
            Cursor_->jumpToLastPage();
            PageCount_ = Cursor_->getPage();
        });
        if (PageCount_ < 1) throw OfficeError(Path_ + " has no pages");
    }
    ~LibreOfficeTextDocument() override { Close(); }

    int PageCount() override { return PageCount_; }

    TextPageSetup PageSetup(int Index) override {
        CheckIndex(Index);
        const TextPageSetup Setup =
            Connection_->Guarded("reading the page set-up of page " + std::to_string(Index) + " of " + Path_,
                                 [&] { return ReadPageSetup(Index); });
        if (Setup.PageWidth <= Setup.LeftMargin + Setup.RightMargin ||
            Setup.PageHeight <= Setup.TopMargin + Setup.BottomMargin)
            throw OfficeError("Page " + std::to_string(Index) + " of " + Path_ +
                              " has no room for text inside its margins");
        return Setup;
    }

    Picture TextAreaPicture(int Index, int Width, int Height) override {
        const TextPageSetup S = PageSetup(Index);
        const PageArea Area{S.LeftMargin, S.TopMargin, S.PageWidth - S.LeftMargin - S.RightMargin,
                            S.PageHeight - S.TopMargin - S.BottomMargin};
        return Render(Index, Area, Width, Height);
    }

    Picture PagePicture(int Index, int Width, int Height) override {
        CheckIndex(Index);
        const PageSizePoints Size = Renderer().PageSize(Index);
        return Render(Index, PageArea{0, 0, Size.Width, Size.Height}, Width, Height);
    }

    void Close() override {
        Renderer_.reset();
        if (!PdfPath_.empty()) {
            std::error_code Ignored;
            std::filesystem::remove(PdfPath_, Ignored);
            PdfPath_.clear();
        }
        Cursor_.clear();
        PageStyles_.clear();
        if (Document_.is()) Connection_->CloseQuietly(Document_);
        Document_.clear();
    }

private:
    void CheckIndex(int Index) const {
        if (!Document_.is()) throw OfficeError(Path_ + " is already closed");
        if (Index < 1 || Index > PageCount_)
            throw OfficeError("Page " + std::to_string(Index) + " does not exist in " + Path_ + " (" +
                              std::to_string(PageCount_) + " pages)");
    }

    TextPageSetup ReadPageSetup(int Index) {
        Cursor_->jumpToPage(static_cast<sal_Int16>(Index));
        Reference<css::beans::XPropertySet> CursorProperties(Cursor_, UNO_QUERY_THROW);
        const auto StyleName = Get<rtl::OUString>(CursorProperties, "PageStyleName");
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
        Setup.Landscape = Get<bool>(Style, "IsLandscape");
        return Setup;
    }

    // Page pictures come from one PDF export of the whole document, made on first use.
    const PdfPageRenderer& Renderer() {
        if (Renderer_) return *Renderer_;
        const std::string Target =
            Connection_->Process().PrivateFolder() + "word-" + std::to_string(++ExportCount) + ".pdf";
        const auto Url = UnoConnection::FileUrl(Target);
        PdfPath_ = Target;
        Connection_->Guarded("exporting the pages of " + Path_, [&] {
            // Blank pages the layout inserts must stay, or page numbers would shift.
            css::uno::Sequence<css::beans::PropertyValue> Data(1);
            Data.getArray()[0].Name = "IsSkipEmptyPages";
            Data.getArray()[0].Value <<= false;
            css::uno::Sequence<css::beans::PropertyValue> Descriptor(2);
            auto* P = Descriptor.getArray();
            P[0].Name = "FilterName";
            P[0].Value <<= rtl::OUString("writer_pdf_Export");
            P[1].Name = "FilterData";
            P[1].Value <<= Data;
            Reference<css::frame::XStorable> Storable(Document_, UNO_QUERY_THROW);
            Storable->storeToURL(Url, Descriptor);
        });
        try {
            Renderer_ = std::make_unique<PdfPageRenderer>(Target);
        } catch (const PdfRenderError& E) {
            throw OfficeError("The office's page export of " + Path_ + " is unusable: " + E.what());
        }
        if (Renderer_->PageCount() != PageCount_)
            throw OfficeError("The office exported " + std::to_string(Renderer_->PageCount()) + " pages of " + Path_ +
                              " but laid out " + std::to_string(PageCount_));
        return *Renderer_;
    }

    Picture Render(int Index, const PageArea& Area, int Width, int Height) {
        const PdfPageRenderer& Pages = Renderer();
        try {
            return Pages.Render(Index, Area, Width, Height);
        } catch (const PdfRenderError& E) {
            throw OfficeError(std::string("Cannot picture page ") + std::to_string(Index) + " of " + Path_ + ": " +
                              E.what());
        }
    }

    static inline int ExportCount = 0;

    std::shared_ptr<UnoConnection> Connection_;
    std::string Path_;
    Reference<css::lang::XComponent> Document_;
    Reference<css::text::XPageCursor> Cursor_;
    Reference<css::container::XNameAccess> PageStyles_;
    int PageCount_ = 0;
    std::string PdfPath_;
    std::unique_ptr<PdfPageRenderer> Renderer_;
};

} // namespace

std::unique_ptr<ITextDocument> LibreOfficeBridge::OpenTextDocument(const std::string& Path) {
    // The office turns an empty file into a new, empty document instead of refusing it.
    std::error_code Ec;
    if (std::filesystem::is_regular_file(Path, Ec) && std::filesystem::file_size(Path, Ec) == 0 && !Ec)
        throw OfficeError(Path + " is empty, not a Word document");
    UnoConnection& Connection = this->Connection();
    Reference<css::lang::XComponent> Document;
    try {
        Document = Connection.LoadHidden(Path, WordFilter);
    } catch (const OfficeError& E) {
        if (Connection.Process().IsRunning())
            throw OfficeError(Path + " cannot be opened as a Word document (damaged, "
                                     "password-protected or of another kind)");
        throw;
    }
    const bool IsText = Document.is() && Connection.Guarded("checking " + Path, [&] {
        Reference<css::lang::XServiceInfo> Info(Document, UNO_QUERY);
        return Info.is() && Info->supportsService(TextDocumentService);
    });
    if (!IsText) {
        Connection.CloseQuietly(Document);
        throw OfficeError(Path + " is not a Word document");
    }
    try {
        return std::make_unique<LibreOfficeTextDocument>(Connection_, Path, Document);
    } catch (...) {
        Connection.CloseQuietly(Document);
        throw;
    }
}

} // namespace vellora
