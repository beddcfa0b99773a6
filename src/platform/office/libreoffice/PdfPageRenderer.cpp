// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/PdfPageRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include "platform/system/Text.h"

namespace vellora {

namespace {

// poppler reports syntax problems on stderr by default; our callers get an
// exception instead, so its chatter is dropped.
void IgnorePopplerMessage(const std::string&, void*) {}

struct QuietPoppler {
    QuietPoppler() { poppler::set_debug_error_function(IgnorePopplerMessage, nullptr); }
};

std::unique_ptr<poppler::page> LoadPage(const poppler::document& Document, int Index) {
    std::unique_ptr<poppler::page> Page(Document.create_page(Index - 1));
    if (!Page) throw PdfRenderError("Page " + std::to_string(Index) + " cannot be read");
    return Page;
}

// Of a picture Pixels long whose first pixel lies at Start on a page Extent pixels
// long (both at the rendering's resolution): the pixels that show the page.
struct Span {
    int First = 0;     // first such pixel of the picture
    int Count = 0;     // how many
    int PageStart = 0; // where the first lies on the page
};

Span OnPage(double Start, int Pixels, double Extent) {
    const long Origin = std::lround(Start);
    const long Begin = std::clamp(-Origin, 0L, static_cast<long>(Pixels));
    const long End = std::clamp(std::lround(Extent - Start), 0L, static_cast<long>(Pixels));
    Span S;
    S.First = static_cast<int>(Begin);
    S.Count = static_cast<int>(std::max(0L, End - Begin));
    S.PageStart = static_cast<int>(Origin + Begin);
    return S;
}

// poppler's own conversion opens a converter of the C library for every word.
// A lone surrogate, which a well-formed text never has, becomes U+FFFD.
std::string Utf8Of(const poppler::ustring& Text) {
    std::u32string Characters;
    Characters.reserve(Text.size());
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const char32_t C = Text[I];
        const bool Paired =
            C >= 0xD800 && C <= 0xDBFF && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF;
        Characters += Paired ? static_cast<char32_t>(0x10000 + ((C - 0xD800) << 10) + (Text[++I] - 0xDC00u)) : C;
    }
    return EncodeUtf8(Characters);
}

PageSizePoints DisplayedSize(const poppler::page& Page) {
    const poppler::rectf Box = Page.page_rect(poppler::crop_box);
    const bool Turned = Page.orientation() == poppler::page::landscape || Page.orientation() == poppler::page::seascape;
    return Turned ? PageSizePoints{Box.height(), Box.width()} : PageSizePoints{Box.width(), Box.height()};
}

// poppler makes the colour profiles all its drawings share when the process draws
// its first page, unguarded: readers drawing their first pages on several threads
// at once would free them twice. The process's first drawing, a single pixel, is
// made here, once, before any reader is handed to a thread.
void DrawFirstPageAlone(const poppler::document& Document) {
    static std::once_flag Drawn;
    std::call_once(Drawn, [&Document] {
        // A first page that cannot be read is reported where it is asked for.
        const std::unique_ptr<poppler::page> Page(Document.create_page(0));
        if (Page) poppler::page_renderer().render_page(Page.get(), 1, 1, 0, 0, 1, 1);
    });
}

} // namespace

PdfPageRenderer::PdfPageRenderer(const std::string& PdfPath) : Path_(PdfPath) {
    static QuietPoppler Quiet;
    Document_.reset(poppler::document::load_from_file(PdfPath));
    if (!Document_) throw PdfRenderError(PdfPath + " is not a readable PDF file");
    if (Document_->is_locked()) throw PdfRenderError(PdfPath + " is encrypted");
    if (Document_->pages() < 1) throw PdfRenderError(PdfPath + " has no pages");
    DrawFirstPageAlone(*Document_);
}

PdfPageRenderer::~PdfPageRenderer() = default;

int PdfPageRenderer::PageCount() const {
    return Document_->pages();
}

void PdfPageRenderer::CheckIndex(int Index) const {
    if (Index < 1 || Index > PageCount())
        throw PdfRenderError("Page " + std::to_string(Index) + " is outside 1.." + std::to_string(PageCount()));
}

PageSizePoints PdfPageRenderer::PageSize(int Index) const {
    CheckIndex(Index);
    return DisplayedSize(*LoadPage(*Document_, Index));
}

Picture PdfPageRenderer::Render(int Index, const PageArea& Area, int PixelWidth, int PixelHeight) const {
    CheckIndex(Index);
    if (PixelWidth < 1 || PixelHeight < 1 || PixelWidth > MaxSide || PixelHeight > MaxSide)
        throw PdfRenderError("Picture size " + std::to_string(PixelWidth) + " x " + std::to_string(PixelHeight) +
                             " is outside 1.." + std::to_string(MaxSide));
    const auto Page = LoadPage(*Document_, Index);
    const PageSizePoints Size = DisplayedSize(*Page);
    const std::string Where = "page " + std::to_string(Index);
    const bool Finite =
        std::isfinite(Area.X) && std::isfinite(Area.Y) && std::isfinite(Area.Width) && std::isfinite(Area.Height);
    if (!Finite || Area.Width <= 0 || Area.Height <= 0 || Area.X >= Size.Width || Area.Y >= Size.Height ||
        Area.X + Area.Width <= 0 || Area.Y + Area.Height <= 0)
        throw PdfRenderError("The area to render lies outside " + Where);

    // One resolution per axis makes the area exactly PixelWidth x PixelHeight.
    const double XRes = PixelWidth * 72.0 / Area.Width;
    const double YRes = PixelHeight * 72.0 / Area.Height;
    // Whole page in pixels at those resolutions; a sliver blown up to the picture's
    // size would put the page's far edge beyond what the renderer can address.
    const double PageWidthPixels = std::floor(Size.Width * XRes / 72.0);
    const double PageHeightPixels = std::floor(Size.Height * YRes / 72.0);
    if (!(PageWidthPixels <= MaxPageSide && PageHeightPixels <= MaxPageSide) ||
        std::abs(Area.X * XRes / 72.0) > MaxPageSide || std::abs(Area.Y * YRes / 72.0) > MaxPageSide)
        throw PdfRenderError("The area to render on " + Where + " is too small for " + std::to_string(PixelWidth) +
                             " x " + std::to_string(PixelHeight) + " pixels");
    // The picture's columns and rows that show the page; the rest is blank paper.
    const Span Columns = OnPage(Area.X * XRes / 72.0, PixelWidth, Size.Width * XRes / 72.0);
    const Span Rows = OnPage(Area.Y * YRes / 72.0, PixelHeight, Size.Height * YRes / 72.0);
    if (Columns.Count < 1 || Rows.Count < 1) throw PdfRenderError("The area to render lies outside " + Where);
    // The slice is kept inside the page so rounding never makes poppler clip it.
    const int PageW = std::max(Columns.Count, static_cast<int>(PageWidthPixels));
    const int PageH = std::max(Rows.Count, static_cast<int>(PageHeightPixels));
    const int Left = std::clamp(Columns.PageStart, 0, PageW - Columns.Count);
    const int Top = std::clamp(Rows.PageStart, 0, PageH - Rows.Count);

    poppler::page_renderer Renderer;
    Renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing |
                              poppler::page_renderer::text_hinting);
    Renderer.set_paper_color(0xffffffff);
    Renderer.set_image_format(poppler::image::format_argb32);
    const poppler::image Image = Renderer.render_page(Page.get(), XRes, YRes, Left, Top, Columns.Count, Rows.Count);
    if (!Image.is_valid() || Image.format() != poppler::image::format_argb32 || Image.width() != Columns.Count ||
        Image.height() != Rows.Count)
        throw PdfRenderError("Page " + std::to_string(Index) + " could not be rendered at " +
                             std::to_string(PixelWidth) + " x " + std::to_string(PixelHeight));

    Picture Out;
    Out.Width = PixelWidth;
    Out.Height = PixelHeight;
    Out.Rgb.assign(static_cast<std::size_t>(PixelWidth) * PixelHeight * 3, 0xff);
    const char* Data = Image.const_data();
    for (int Row = 0; Row < Rows.Count; ++Row) {
        const char* Source = Data + static_cast<std::ptrdiff_t>(Row) * Image.bytes_per_row();
        std::uint8_t* Dest =
            Out.Rgb.data() + (static_cast<std::size_t>(Rows.First + Row) * PixelWidth + Columns.First) * 3;
        for (int Col = 0; Col < Columns.Count; ++Col) {
            // Native-endian 0xAARRGGBB words; the paper is opaque, so alpha is dropped.
            std::uint32_t Argb;
            std::memcpy(&Argb, Source + Col * 4, 4);
            *Dest++ = static_cast<std::uint8_t>(Argb >> 16);
            *Dest++ = static_cast<std::uint8_t>(Argb >> 8);
            *Dest++ = static_cast<std::uint8_t>(Argb);
        }
    }
    return Out;
}

PageWords PdfPageRenderer::Words(int Index) const {
    CheckIndex(Index);
    const auto Page = LoadPage(*Document_, Index);
    PageWords Out;
    const PageSizePoints Size = DisplayedSize(*Page);
    Out.PageWidth = Size.Width;
    Out.PageHeight = Size.Height;
    for (const poppler::text_box& Box : Page->text_list()) {
        std::string Text = Utf8Of(Box.text());
        const poppler::rectf R = Box.bbox();
        const bool Blank = Text.find_first_not_of(" \t\r\n") == std::string::npos;
        if (Blank || !(R.width() > 0) || !(R.height() > 0)) continue;
        Out.Words.push_back({std::move(Text), R.x(), R.y(), R.width(), R.height(), Box.has_space_after()});
    }
    return Out;
}

} // namespace vellora
