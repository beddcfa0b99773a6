// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/WordPagePictures.h"

#include <algorithm>
#include <utility>

#include "convert/ConvertErrors.h"
#include "platform/image/JpegEncoder.h"
#include "platform/system/ProcessorCores.h"

namespace vellora {

namespace {

// How far past the page being placed the workers may go: enough to keep each busy
// while the writer places a page, few enough that the pictures waiting stay small.
constexpr int PagesAheadPerWorker = 2;

// A template, so that the document itself and a worker's renderer go through the same steps and
// give a page the same treatment on either path.
template <class Source>
WordPageResult PictureOf(Source& Pages, const WordPageJob& Job, int Quality, bool WithWords) {
    if (Quality < 1 || Quality > 100)
        throw EPictureError("JPEG quality " + std::to_string(Quality) + " is outside 1..100");
    const Picture Page = Job.WholePage
                             ? Pages.PagePicture(Job.Index, Job.Width, Job.Height)
                             : Pages.AreaPicture(Job.Index, static_cast<double>(Job.Shown.X),
                                                 static_cast<double>(Job.Shown.Y), static_cast<double>(Job.Shown.Width),
                                                 static_cast<double>(Job.Shown.Height), Job.Width, Job.Height);
    WordPageResult Result;
    Result.Jpeg = EncodeJpeg(Page, Quality, "the picture of page " + std::to_string(Job.Index));
    if (WithWords) Result.Words = Pages.Words(Job.Index);
    return Result;
}

} // namespace

WordPagePictures::WordPagePictures(ITextDocument& Document, std::vector<WordPageJob> Jobs, int Quality, bool WithWords,
                                   int Threads)
    : Document_(Document), Jobs_(std::move(Jobs)), Quality_(Quality), WithWords_(WithWords) {
    if (Jobs_.empty()) return;
    // The first renderer doubles as the test for threading: when the document gives none, Workers_
    // stays null and Next pictures pages from Document_ directly.
    std::unique_ptr<ITextPageRenderer> First = Document_.PageRenderer();
    if (!First) return;
    if (Threads < 1) Threads = std::max(UsableCores(), 2);
    // No more workers than pages: three jobs on eight cores give three workers and a look-ahead of
    // six pages.
    Threads = std::min(Threads, static_cast<int>(Jobs_.size()));
    // Each worker reads the export on its own.
    Renderers_.push_back(std::move(First));
    while (static_cast<int>(Renderers_.size()) < Threads) Renderers_.push_back(Document_.PageRenderer());
    // Started only once Renderers_ is full, since the workers hold references to its renderers and
    // read the vector while running.
    Workers_ = std::make_unique<OrderedWork<WordPageResult>>(
        static_cast<int>(Jobs_.size()), Threads, Threads * PagesAheadPerWorker, [this] {
            // Each call of this factory claims a different renderer; the atomic counter keeps two
            // threads from getting the same one, and at() throws if there are more calls than
            // renderers.
            ITextPageRenderer& Renderer = *Renderers_.at(NextRenderer_++);
            return [this, &Renderer](int I) {
                return PictureOf(Renderer, Jobs_[static_cast<std::size_t>(I)], Quality_, WithWords_);
            };
        });
}

// Members are destroyed in reverse order of declaration, so Workers_ goes before the renderers and
// jobs its functions refer to; keep it declared last.
WordPagePictures::~WordPagePictures() = default;

WordPageResult WordPagePictures::Next() {
    if (Taken_ >= Jobs_.size()) throw EConvertError("No page is left to picture");
    // The count moves on before the page is made, so a page that throws is not tried again by the
    // next call.
    const WordPageJob& Job = Jobs_[Taken_++];
    if (Workers_) return Workers_->Take();
    return PictureOf(Document_, Job, Quality_, WithWords_);
}

} // namespace vellora
