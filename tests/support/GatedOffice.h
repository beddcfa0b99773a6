// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/office/OfficeBridge.h"
#include "support/PictureFixtures.h"

namespace vellora::test {

// An office whose every presentation has Slides slides and holds the export of slide
// HeldSlide until the test opens the gate: a conversion is surely running while the
// test acts, with the worker's progress signals around it.
class GatedOffice final : public IOfficeBridge {
public:
    struct Gate {
        std::mutex Mutex;
        std::condition_variable Changed;
        // How many exports of the held slide have begun.
        int Exporting = 0;
        bool Open = false;
    };
    GatedOffice(std::shared_ptr<Gate> G, int Slides, int HeldSlide)
        : Gate_(std::move(G)), Slides_(Slides), HeldSlide_(HeldSlide) {}
    std::unique_ptr<IPresentation> OpenPresentation(const std::string&) override {
        return std::make_unique<Deck>(Gate_, Slides_, HeldSlide_);
    }
    void Shutdown() override {}

private:
    class Deck final : public IPresentation {
    public:
        Deck(std::shared_ptr<Gate> G, int Slides, int HeldSlide)
            : Gate_(std::move(G)), Slides_(Slides), HeldSlide_(HeldSlide) {}
        int SlideCount() override { return Slides_; }
        void ExportSlide(int Index, const std::string& JpegPath, int Width, int Height) override {
            if (Index == HeldSlide_) {
                std::unique_lock Lock(Gate_->Mutex);
                ++Gate_->Exporting;
                Gate_->Changed.notify_all();
                Gate_->Changed.wait(Lock, [this] { return Gate_->Open; });
            }
            fixtures::WriteJpeg(JpegPath, Width, Height, fixtures::Solid({30, 90, 200}));
        }
        void Close() override {}

    private:
        std::shared_ptr<Gate> Gate_;
        int Slides_, HeldSlide_;
    };
    std::shared_ptr<Gate> Gate_;
    int Slides_, HeldSlide_;
};

} // namespace vellora::test
