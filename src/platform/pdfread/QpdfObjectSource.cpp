// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <exception>

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "platform/pdfread/PdfObjectSource.h"

namespace vellora {
namespace {

// Deeper than any file a writer makes; a hostile one stops here instead of
// exhausting the stack.
constexpr int MaxDepth = 100;

// Collects a stream's decoded bytes up to a limit; past it, it keeps nothing more
// and says so, as the reader turns a writer's exception into a mere warning.
class BoundedText final : public Pipeline {
public:
    explicit BoundedText(std::size_t MaxSize) : Pipeline("bounded text", nullptr), MaxSize_(MaxSize) {}
    void write(unsigned char const* Data, std::size_t Length) override {
        if (Overflowed_ || Length > MaxSize_ - Text_.size()) {
            Overflowed_ = true;
            return;
        }
        Text_.append(reinterpret_cast<const char*>(Data), Length);
    }
    void finish() override {}
    bool Overflowed() const { return Overflowed_; }
    std::string Take() { return std::move(Text_); }

private:
    std::size_t MaxSize_;
    std::string Text_;
    bool Overflowed_ = false;
};

class QpdfObjectSource final : public IPdfObjectSource {
public:
    QpdfObjectSource(const std::string& Path, std::string What) : What_(std::move(What)) {
        Pdf_.setSuppressWarnings(true);
        // A file that needs repairing is damaged: better refused than drawn half.
        Pdf_.setAttemptRecovery(false);
        Guarded([&] {
            Pdf_.processFile(Path.c_str());
            if (Pdf_.isEncrypted()) throw EPdfSourceError(What_ + " is encrypted, so its pages cannot be copied");
            Pages_ = QPDFPageDocumentHelper(Pdf_).getAllPages();
        });
        CheckWarnings();
    }

    int PageCount() const override { return static_cast<int>(Pages_.size()); }

    std::string Version() const override { return Pdf_.getPDFVersion(); }

    PdfSourcePage Page(int Index) override {
        if (Index < 1 || Index > PageCount())
            throw EPdfSourceError("Page " + std::to_string(Index) + " does not exist in " + What_);
        PdfSourcePage Result;
        Guarded([&] {
            QPDFPageObjectHelper& Page = Pages_[static_cast<std::size_t>(Index - 1)];
            Result.Box = ReadBox(Page.getCropBox(false, false), Index);
            QPDFObjectHandle Rotate = Page.getAttribute("/Rotate", false);
            if (Rotate.isInteger()) {
                const long long Turn = ((Rotate.getIntValue() % 360) + 360) % 360;
                if (Turn % 90 != 0) throw Damaged();
                Result.Rotate = static_cast<int>(Turn);
            }
            QPDFObjectHandle Resources = Page.getAttribute("/Resources", false);
            if (!Resources.isNull()) Result.Resources = Convert(Resources, 0);
            QPDFObjectHandle Object = Page.getObjectHandle();
            if (Object.hasKey("/Group")) Result.Group = Convert(Object.getKey("/Group"), 0);
            for (QPDFObjectHandle& Stream : Page.getPageContents()) {
                if (!Stream.isStream() || !Stream.isIndirect()) throw Damaged();
                Result.Contents.push_back(IdOf(Stream));
            }
            Result.Links = ReadLinks(Object.getKey("/Annots"));
        });
        CheckWarnings();
        return Result;
    }

    PdfSourceObject Object(PdfObjectId Id) override {
        PdfSourceObject Result;
        Guarded([&] {
            QPDFObjectHandle Object = Pdf_.getObject(Id.Number, Id.Generation);
            if (Object.isStream()) {
                Result.IsStream = true;
                Result.Value = Convert(Object.getDict(), 0);
                const std::shared_ptr<Buffer> Data = Object.getRawStreamData();
                Result.RawData.assign(reinterpret_cast<const char*>(Data->getBuffer()), Data->getSize());
            } else {
                Result.Value = ConvertDirect(Object, 0);
            }
        });
        CheckWarnings();
        return Result;
    }

    std::string DecodedStream(PdfObjectId Id, std::size_t MaxSize) override {
        BoundedText Out(MaxSize);
        Guarded([&] {
            QPDFObjectHandle Object = Pdf_.getObject(Id.Number, Id.Generation);
            if (!Object.isStream()) throw Damaged();
            bool Filtered = false;
            const bool Piped = Object.pipeStreamData(&Out, &Filtered, 0, qpdf_dl_generalized, true);
            if (Out.Overflowed())
                throw EPdfSourceError(What_ + " holds a page whose drawing unpacks to more than " +
                                      std::to_string(MaxSize / (1024 * 1024)) + " MB, too large to copy");
            if (!Piped || !Filtered) throw Damaged();
        });
        CheckWarnings();
        return Out.Take();
    }

private:
    EPdfSourceError Damaged() const { return EPdfSourceError(What_ + " is damaged, so its pages cannot be copied"); }

    // The reader's own errors become one sentence about the file.
    template <class F>
    void Guarded(F&& Body) {
        try {
            Body();
        } catch (const EPdfSourceError&) {
            throw;
        } catch (const QPDFExc& E) {
            if (E.getErrorCode() == qpdf_e_password)
                throw EPdfSourceError(What_ + " is encrypted, so its pages cannot be copied");
            throw Damaged();
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            throw Damaged();
        }
    }

    // Anything the reader had to overlook means the file is not as it should be.
    void CheckWarnings() {
        if (Pdf_.anyWarnings()) throw Damaged();
    }

    static PdfObjectId IdOf(QPDFObjectHandle& Object) {
        const QPDFObjGen Id = Object.getObjGen();
        return {Id.getObj(), Id.getGen()};
    }

    std::array<double, 4> ReadBox(QPDFObjectHandle Box, int Index) const {
        if (!Box.isRectangle())
            throw EPdfSourceError("Page " + std::to_string(Index) + " of " + What_ + " has no size");
        const QPDFObjectHandle::Rectangle R = Box.getArrayAsRectangle();
        const std::array<double, 4> Result{std::min(R.llx, R.urx), std::min(R.lly, R.ury), std::max(R.llx, R.urx),
                                           std::max(R.lly, R.ury)};
        for (double V : Result)
            if (!std::isfinite(V)) throw Damaged();
        if (Result[2] - Result[0] < 1 || Result[3] - Result[1] < 1)
            throw EPdfSourceError("Page " + std::to_string(Index) + " of " + What_ + " has no size");
        return Result;
    }

    // The web links among a page's annotations; anything else (a link within the
    // document, a note, a broken entry) is left out.
    static std::vector<PdfSourceLink> ReadLinks(QPDFObjectHandle Annots) {
        std::vector<PdfSourceLink> Links;
        if (!Annots.isArray()) return Links;
        for (QPDFObjectHandle Annot : Annots.aitems()) {
            if (!Annot.isDictionary() || !Annot.getKey("/Subtype").isNameAndEquals("/Link")) continue;
            QPDFObjectHandle Action = Annot.getKey("/A");
            QPDFObjectHandle Rect = Annot.getKey("/Rect");
            if (!Action.isDictionary() || !Action.getKey("/S").isNameAndEquals("/URI") || !Rect.isRectangle()) continue;
            QPDFObjectHandle Uri = Action.getKey("/URI");
            if (!Uri.isString() || Uri.getStringValue().empty()) continue;
            const QPDFObjectHandle::Rectangle R = Rect.getArrayAsRectangle();
            PdfSourceLink Link{
                {std::min(R.llx, R.urx), std::min(R.lly, R.ury), std::max(R.llx, R.urx), std::max(R.lly, R.ury)},
                Uri.getStringValue()};
            if (std::all_of(Link.Rect.begin(), Link.Rect.end(), [](double V) { return std::isfinite(V); }))
                Links.push_back(std::move(Link));
        }
        return Links;
    }

    // A value met inside another: indirect objects stay references.
    PdfValue Convert(QPDFObjectHandle Object, int Depth) {
        if (Object.isIndirect()) {
            PdfValue Ref;
            Ref.Type = PdfValue::Kind::Reference;
            Ref.Target = IdOf(Object);
            return Ref;
        }
        return ConvertDirect(Object, Depth);
    }

    PdfValue ConvertDirect(QPDFObjectHandle Object, int Depth) {
        if (Depth > MaxDepth) throw Damaged();
        PdfValue V;
        switch (Object.getTypeCode()) {
        case ::ot_null: break;
        case ::ot_boolean:
            V.Type = PdfValue::Kind::Boolean;
            V.Boolean = Object.getBoolValue();
            break;
        case ::ot_integer:
            V.Type = PdfValue::Kind::Integer;
            V.Integer = Object.getIntValue();
            break;
        case ::ot_real:
            V.Type = PdfValue::Kind::Real;
            V.Text = Object.getRealValue();
            break;
        case ::ot_name:
            V.Type = PdfValue::Kind::Name;
            V.Text = Object.getName().substr(1);
            break;
        case ::ot_string:
            V.Type = PdfValue::Kind::String;
            V.Text = Object.getStringValue();
            break;
        case ::ot_array: {
            V.Type = PdfValue::Kind::Array;
            const int Count = Object.getArrayNItems();
            V.Items.reserve(static_cast<std::size_t>(Count));
            for (int I = 0; I < Count; ++I) V.Items.push_back(Convert(Object.getArrayItem(I), Depth + 1));
            break;
        }
        case ::ot_dictionary: {
            V.Type = PdfValue::Kind::Dictionary;
            // getKeys is a sorted set, so entries come out in byte order.
            for (const std::string& Key : Object.getKeys())
                V.Entries.push_back({Key.substr(1), Convert(Object.getKey(Key), Depth + 1)});
            break;
        }
        default:
            // A stream inside another object, an operator or an unresolved object:
            // nothing a well-formed file holds there.
            throw Damaged();
        }
        return V;
    }

    std::string What_;
    QPDF Pdf_;
    std::vector<QPDFPageObjectHelper> Pages_;
};

} // namespace

std::unique_ptr<IPdfObjectSource> OpenPdfObjectSource(const std::string& Path, const std::string& What) {
    return std::make_unique<QpdfObjectSource>(Path, What);
}

} // namespace vellora
