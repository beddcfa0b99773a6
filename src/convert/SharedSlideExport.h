// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/office/OfficeBridge.h"

namespace vellora {

// Decks with more slides than this share their pictures between two offices when a
// second one is given; below it, starting the second office and loading the deck
// there costs more than the half of the pictures it would take over (measured: a
// 42-slide deck's pictures are made before a second office has started). Smaller
// decks never start it.
constexpr int SharedDeckMinSlides = 100;

// The slide pictures of one deck, made by its office and, for a long deck, by a
// second office at the same time. The second office is driven by a thread of its
// own, so each office is used by one thread only.
class SharedSlideExport {
public:
    // Second, when set, is used for a long deck only: started (unless it runs) and
    // loading Source while the first office makes the first pictures.
    SharedSlideExport(IOfficeBridge* Second, std::string Source);
    // Stops the second office's work after its current picture and waits for it.
    ~SharedSlideExport();
    SharedSlideExport(const SharedSlideExport&) = delete;
    SharedSlideExport& operator=(const SharedSlideExport&) = delete;

    // Writes the picture of slide Slides[I] to Files[I], Width x Height, for every
    // I. First (the open deck) works from the front; with a second office and more
    // than SharedDeckMinSlides slides, the second opens Source and works from the
    // back until they meet. Step is called on this thread once per picture made,
    // whichever office made it. A second office that cannot start or open the deck
    // leaves every picture to First; a picture that fails in either office fails
    // the whole export with its error, once the other office has stopped. The time
    // the second office spent is counted into First's (CountOutsidePicturesTime),
    // so the words are given what one office making every picture would have had.
    void Export(IPresentation& First, const std::vector<int>& Slides, const std::vector<std::string>& Files, int Width,
                int Height, const std::function<void()>& Step);

private:
    struct Shared;
    void RunSecondOffice(IOfficeBridge& Office);

    std::string Source_;
    IOfficeBridge* SecondOffice_;
    std::unique_ptr<Shared> Work_;
};

} // namespace vellora
