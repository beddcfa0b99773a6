// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/TextLayer.h"
#include "platform/office/TextDocument.h"
#include "platform/system/OrderedWork.h"

namespace vellora {

// One page of a Word document to picture, planned where the office's layout is
// read: the whole page, or the part of it Shown (points from its top-left corner),
// as Width x Height pixels.
struct WordPageJob {
    int Index = 0; // page number, from 1
    bool WholePage = false;
    LayerRect Shown;
    int Width = 0;
    int Height = 0;
};

// A page's picture as JPEG bytes, and its words when they were asked for.
struct WordPageResult {
    std::vector<std::uint8_t> Jpeg;
    PageWords Words;
};

// The pictures of the planned pages, taken strictly in the order of Jobs. Where the
// document gives renderers for other threads, a few worker threads (one a core, at
// least two) picture and encode the pages, at most a few pages ahead of the one
// taken, so memory stays bounded however long the document; otherwise each page is
// pictured when it is taken. Threads, when above 0, sets the number of workers. A
// failure on a page reaches the caller when that page is taken, as it would on one
// thread.
class WordPagePictures {
public:
    WordPagePictures(ITextDocument& Document, std::vector<WordPageJob> Jobs, int Quality, bool WithWords,
                     int Threads = 0);
    ~WordPagePictures();
    WordPagePictures(const WordPagePictures&) = delete;
    WordPagePictures& operator=(const WordPagePictures&) = delete;

    WordPageResult Next();

private:
    ITextDocument& Document_;
    const std::vector<WordPageJob> Jobs_;
    const int Quality_;
    const bool WithWords_;
    std::size_t Taken_ = 0;
    std::vector<std::unique_ptr<ITextPageRenderer>> Renderers_; // one a worker
    std::atomic<std::size_t> NextRenderer_ = 0;
    std::unique_ptr<OrderedWork<WordPageResult>> Workers_;
};

} // namespace vellora
