// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/PdfNavigation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace vellora {

namespace {

// How a page's own coordinates (origin at the lower left of its crop box, y up)
// turn into displayed ones (origin at the top-left, y down), the page turned
// clockwise by Rotate degrees.
struct PageFrame {
    double X0 = 0, Y0 = 0, Width = 0, Height = 0;
    int Rotate = 0;

    // U and V are distances from the lower left corner of the crop box. On a page 600 wide and 800
    // high turned by 90, the point U 100, V 700 is displayed at 700, 100 on a sheet 800 wide and
    // 600 high. A Rotate other than 90, 180 or 270 is treated as upright.
    void Display(double X, double Y, double& DX, double& DY) const {
        const double U = X - X0, V = Y - Y0;
        switch (Rotate) {
        case 90: DX = V, DY = U; break;
        case 180: DX = Width - U, DY = V; break;
        case 270: DX = Height - V, DY = Width - U; break;
        default: DX = U, DY = Height - V; break;
        }
    }
};

PageFrame FrameOf(QPDFPageObjectHelper& Page) {
    const QPDFObjectHandle::Rectangle Box = Page.getCropBox(true).getArrayAsRectangle();
    PageFrame Frame;
    // Taking minimum and absolute difference makes the frame hold for either order of the corners,
    // so Width and Height never come out negative.
    Frame.X0 = std::min(Box.llx, Box.urx);
    Frame.Y0 = std::min(Box.lly, Box.ury);
    Frame.Width = std::abs(Box.urx - Box.llx);
    Frame.Height = std::abs(Box.ury - Box.lly);
    QPDFObjectHandle Rotate = Page.getAttribute("/Rotate", false);
    // Brings the angle into 0..359, negative ones too: -90 becomes 270 and 450 becomes 90.
    if (Rotate.isInteger()) Frame.Rotate = static_cast<int>(((Rotate.getIntValue() % 360) + 360) % 360);
    return Frame;
}

class NavigationReader {
public:
    explicit NavigationReader(const std::string& Path) {
        Pdf_.setSuppressWarnings(true);
        Pdf_.processFile(Path.c_str());
        Outlines_ = std::make_unique<QPDFOutlineDocumentHelper>(Pdf_);
        for (QPDFPageObjectHelper& Page : QPDFPageDocumentHelper(Pdf_).getAllPages()) {
            // Numbered before the page is pushed, so the first gets 0 + 1. Page N therefore sits
            // at index N - 1 of both Pages_ and Frames_, which PlaceOf relies on.
            PageNumbers_.emplace(Page.getObjectHandle().getObjGen(), static_cast<int>(Pages_.size()) + 1);
            Pages_.push_back(Page);
            Frames_.push_back(FrameOf(Page));
        }
    }

    DocumentNavigation Read() {
        DocumentNavigation Out;
        for (QPDFPageObjectHelper& Page : Pages_) {
            // A page without links still gets an empty list, which keeps Links and PageSizes in
            // step, one entry per page.
            Out.Links.emplace_back();
            const PageFrame& Frame = Frames_[Out.Links.size() - 1];
            const bool Turned = Frame.Rotate == 90 || Frame.Rotate == 270;
            Out.PageSizes.push_back(Turned ? ExportPageSize{Frame.Height, Frame.Width}
                                           : ExportPageSize{Frame.Width, Frame.Height});
            for (QPDFAnnotationObjectHelper& Annotation : Page.getAnnotations("/Link")) {
                std::optional<PageLink> Link = LinkOf(Annotation, Frame);
                if (Link) Out.Links.back().push_back(std::move(*Link));
            }
        }
        // One budget serves the whole outline: it is passed by reference through the recursion, so
        // entries at different depths draw on the same count.
        int Budget = MaxOutlineEntries;
        AddEntries(Outlines_->getTopLevelOutlines(), 1, Budget, Out.Outline);
        return Out;
    }

private:
    // An action dictionary takes precedence, and /Dest is looked at only without one. The result
    // is empty for an action of another kind, an empty address, a target that PlaceOf cannot find
    // or a box without area.
    std::optional<PageLink> LinkOf(QPDFAnnotationObjectHelper& Annotation, const PageFrame& Frame) {
        QPDFObjectHandle Dict = Annotation.getObjectHandle();
        PageLink Link;
        QPDFObjectHandle Action = Dict.getKey("/A");
        if (Action.isDictionary()) {
            QPDFObjectHandle Kind = Action.getKey("/S");
            if (Kind.isNameAndEquals("/URI")) {
                QPDFObjectHandle Uri = Action.getKey("/URI");
                if (!Uri.isString() || Uri.getStringValue().empty()) return std::nullopt;
                Link.Uri = Uri.getStringValue();
            } else if (Kind.isNameAndEquals("/GoTo")) {
                auto Place = PlaceOf(Action.getKey("/D"));
                if (!Place) return std::nullopt;
                Link.Target = *Place;
            } else {
                return std::nullopt;
            }
        } else {
            auto Place = PlaceOf(Dict.getKey("/Dest"));
            if (!Place) return std::nullopt;
            Link.Target = *Place;
        }
        const QPDFObjectHandle::Rectangle R = Annotation.getRect();
        double X1, Y1, X2, Y2;
        Frame.Display(R.llx, R.lly, X1, Y1);
        Frame.Display(R.urx, R.ury, X2, Y2);
        // Flipping or turning the page changes which corner is the top-left, so it is worked out
        // again. On an upright page 800 high, a box from y 700 to 720 maps to 100 and 80, giving Y
        // 80 and Height 20.
        Link.X = std::min(X1, X2);
        Link.Y = std::min(Y1, Y2);
        Link.Width = std::abs(X2 - X1);
        Link.Height = std::abs(Y2 - Y1);
        // The negated comparisons also turn away NaN, which would pass a test for <= 0.
        if (!std::isfinite(Link.X) || !std::isfinite(Link.Y) || !(Link.Width > 0) || !(Link.Height > 0) ||
            !std::isfinite(Link.Width) || !std::isfinite(Link.Height))
            return std::nullopt;
        return Link;
    }

    // A destination: an explicit array, a name or string of the name tree or the
    // catalog's /Dests, or a dictionary holding it as /D.
    std::optional<ExportPlace> PlaceOf(QPDFObjectHandle Dest) {
        if (Dest.isName() || Dest.isString()) Dest = Outlines_->resolveNamedDest(Dest);
        if (Dest.isDictionary()) Dest = Dest.getKey("/D");
        if (!Dest.isArray() || Dest.getArrayNItems() < 2) return std::nullopt;
        QPDFObjectHandle PageRef = Dest.getArrayItem(0);
        // The page must be given as an object. A bare page number is refused, as is, just below,
        // an object that is not among this file's pages.
        if (!PageRef.isDictionary()) return std::nullopt;
        const auto It = PageNumbers_.find(PageRef.getObjGen());
        if (It == PageNumbers_.end()) return std::nullopt;
        ExportPlace Place;
        Place.Page = It->second;
        const PageFrame& Frame = Frames_[static_cast<std::size_t>(Place.Page - 1)];
        // Only an upright page's top reads as a distance from the displayed top.
        QPDFObjectHandle View = Dest.getArrayItem(1);
        // Index of the top coordinate in the destination array, which differs by view: /XYZ has
        // left before it, /FitR has left, bottom and right. It stays -1 for views without one, and
        // then only the page is filled in.
        int TopAt = -1;
        if (View.isNameAndEquals("/XYZ")) TopAt = 3;
        if (View.isNameAndEquals("/FitH") || View.isNameAndEquals("/FitBH")) TopAt = 2;
        if (View.isNameAndEquals("/FitR")) TopAt = 5;
        if (TopAt > 0 && Frame.Rotate == 0 && Dest.getArrayNItems() > TopAt) {
            QPDFObjectHandle Top = Dest.getArrayItem(TopAt);
            // A null top, which /XYZ allows, is no number and leaves Place.Top untouched. On an
            // upright page 800 high with Y0 0, a top of 700 gives 100, while 900 lies above the
            // page and is clamped to 0.
            if (Top.isNumber() && std::isfinite(Top.getNumericValue()))
                Place.Top = std::clamp(Frame.Y0 + Frame.Height - Top.getNumericValue(), 0.0, Frame.Height);
        }
        return Place;
    }

    // Walks the outline depth first and appends to Out in order. An item uses up budget before its
    // children are read, even if it is dropped later for having no place, so the budget bounds the
    // items visited and not just those kept.
    void AddEntries(std::vector<QPDFOutlineObjectHelper> Items, int Depth, int& Budget,
                    std::vector<OutlineEntry>& Out) {
        for (QPDFOutlineObjectHelper& Item : Items) {
            if (Budget <= 0) return;
            --Budget;
            std::vector<OutlineEntry> Children;
            // Items at MaxOutlineDepth are still read, but their children are not, which ends the
            // recursion.
            if (Depth < MaxOutlineDepth) AddEntries(Item.getKids(), Depth + 1, Budget, Children);
            const std::optional<ExportPlace> Place = PlaceOf(Item.getDest());
            if (!Place) {
                // The children take the position of their dropped parent, so the order of the
                // outline is kept.
                for (OutlineEntry& Child : Children) Out.push_back(std::move(Child));
                continue;
            }
            Out.push_back({Item.getTitle(), *Place, std::move(Children)});
        }
    }

    QPDF Pdf_;
    // Held by pointer because it can be built only once Pdf_ has loaded the file. It is declared
    // after Pdf_, so it is destroyed before the document it works on.
    std::unique_ptr<QPDFOutlineDocumentHelper> Outlines_;
    std::vector<QPDFPageObjectHelper> Pages_;
    std::vector<PageFrame> Frames_;
    std::map<QPDFObjGen, int> PageNumbers_; // page object to its number from 1
};

} // namespace

// Loading and reading both happen inside the try, so an exception from qpdf at either stage
// reaches the caller as PdfRenderError.
DocumentNavigation ReadPdfNavigation(const std::string& PdfPath) {
    try {
        return NavigationReader(PdfPath).Read();
    } catch (const std::exception& E) {
        throw PdfRenderError(std::string("Its links and bookmarks cannot be read: ") + E.what());
    }
}

} // namespace vellora
