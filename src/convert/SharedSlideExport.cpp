// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/SharedSlideExport.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/system/ScopeExit.h"

namespace vellora {

// What both threads share, under Lock.
struct SharedSlideExport::Shared {
    std::mutex Lock;
    std::condition_variable Changed;
    // The pictures to make, set before the second office's thread starts.
    const std::vector<int>* Slides = nullptr;
    const std::vector<std::string>* Files = nullptr;
    int Width = 0, Height = 0;
    // The slides not yet claimed: [Front, Back).
    std::size_t Front = 0, Back = 0;
    int MadeBySecond = 0;    // pictures not yet stepped on the first thread
    bool SecondBusy = false; // the second office makes a picture it claimed
    std::chrono::steady_clock::duration SecondTime{};
    bool Stop = false;
    std::exception_ptr SecondError;
    std::thread Second;
};

SharedSlideExport::SharedSlideExport(IOfficeBridge* Second, std::string Source)
    : Source_(std::move(Source)), SecondOffice_(Second), Work_(std::make_unique<Shared>()) {}

SharedSlideExport::~SharedSlideExport() {
    if (!Work_->Second.joinable()) return;
    {
        std::lock_guard Hold(Work_->Lock);
        Work_->Stop = true;
    }
    Work_->Changed.notify_all();
    Work_->Second.join();
}

void SharedSlideExport::RunSecondOffice(IOfficeBridge& Office) {
    Shared& Work = *Work_;
    // Only a helper: when it cannot start or open the deck, the first office, which
    // has the deck open, makes every picture.
    std::unique_ptr<IPresentation> Deck;
    try {
        Office.Start();
        {
            // Nothing left to take over once the first office has claimed every slide.
            std::lock_guard Hold(Work.Lock);
            if (Work.Stop || Work.Front >= Work.Back) return;
        }
        Deck = Office.OpenPresentation(Source_);
    } catch (const std::exception&) {
        return;
    }
    try {
        for (;;) {
            std::size_t Index = 0;
            {
                std::lock_guard Hold(Work.Lock);
                if (Work.Stop || Work.Front >= Work.Back) break;
                Index = --Work.Back;
                Work.SecondBusy = true;
            }
            const auto Started = std::chrono::steady_clock::now();
            Deck->ExportSlide((*Work.Slides)[Index], (*Work.Files)[Index], Work.Width, Work.Height);
            const auto Spent = std::chrono::steady_clock::now() - Started;
            std::lock_guard Hold(Work.Lock);
            ++Work.MadeBySecond;
            Work.SecondTime += Spent;
            Work.SecondBusy = false;
            Work.Changed.notify_all();
        }
    } catch (...) {
        std::lock_guard Hold(Work.Lock);
        Work.SecondError = std::current_exception();
        Work.Stop = true;
        Work.SecondBusy = false;
        Work.Changed.notify_all();
    }
    // Its pictures are written; a deck that then fails to close costs the conversion nothing.
    try {
        Deck->Close();
    } catch (...) {}
}

void SharedSlideExport::Export(IPresentation& First, const std::vector<int>& Slides,
                               const std::vector<std::string>& Files, int Width, int Height,
                               const std::function<void()>& Step) {
    Shared& Work = *Work_;
    if (!SecondOffice_ || static_cast<int>(Slides.size()) <= SharedDeckMinSlides) {
        for (std::size_t I = 0; I < Slides.size(); ++I) {
            First.ExportSlide(Slides[I], Files[I], Width, Height);
            Step();
        }
        return;
    }
    {
        std::lock_guard Hold(Work.Lock);
        Work.Slides = &Slides;
        Work.Files = &Files;
        Work.Width = Width;
        Work.Height = Height;
        Work.Back = Slides.size();
    }
    Work.Second = std::thread([this] { RunSecondOffice(*SecondOffice_); });
    // However this ends, the second office lets go of Slides and Files before they
    // go: it claims nothing more and finishes the picture it is making.
    const ScopeExit LetGo([&Work] {
        std::unique_lock Held(Work.Lock);
        Work.Stop = true;
        Work.Changed.wait(Held, [&Work] { return !Work.SecondBusy; });
    });
    // The second office's pictures are stepped here, on the thread that owns the progress.
    const auto StepSecondsPictures = [&](std::unique_lock<std::mutex>& Held) {
        while (Work.MadeBySecond > 0) {
            --Work.MadeBySecond;
            Held.unlock();
            Step();
            Held.lock();
        }
    };
    for (;;) {
        std::size_t Index = 0;
        {
            std::unique_lock Held(Work.Lock);
            StepSecondsPictures(Held);
            if (Work.Stop || Work.Front >= Work.Back) break;
            Index = Work.Front++;
        }
        First.ExportSlide(Slides[Index], Files[Index], Width, Height);
        Step();
    }
    // Every slide is claimed: wait only for the picture the second office is making,
    // not for a start or a load that comes too late to help.
    std::unique_lock Held(Work.Lock);
    for (;;) {
        StepSecondsPictures(Held);
        if (!Work.SecondBusy) break;
        Work.Changed.wait(Held);
    }
    Work.Stop = true;
    if (Work.SecondError) std::rethrow_exception(Work.SecondError);
    First.CountOutsidePicturesTime(Work.SecondTime);
}

} // namespace vellora
