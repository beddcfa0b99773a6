// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A stand-in office for the Word driver's tests: text documents whose page set-ups
// the test chooses and whose pictures are plain grey bitmaps of the asked size.
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/office/OfficeBridge.h"

namespace vellora::test {

// A4 in Word's figures.
constexpr float A4W = 595.3f;
constexpr float A4H = 841.9f;

inline TextPageSetup Portrait(float Top = 72) {
    return {A4W, A4H, 72, Top, 72, 72, false};
}
inline TextPageSetup Landscape() {
    return {A4H, A4W, 72, 72, 72, 72, true};
}

struct PictureRequest {
    int Index, Width, Height;
    bool WholePage;
    // The part of the page asked for, when it was a part.
    double X = 0, Y = 0, AreaWidth = 0, AreaHeight = 0;
};

struct StandInLog {
    std::vector<PictureRequest> Pictures;
    int Opened = 0;
    int Closed = 0;
    // Renderers given for worker threads.
    int Renderers = 0;
};

class StandInTextDocument final : public ITextDocument {
public:
    StandInTextDocument(std::vector<TextPageSetup> Pages, StandInLog& Log, int FailOnPicture, PageWords Words = {},
                        bool Threaded = false)
        : Pages_(std::move(Pages)), Log_(Log), FailOnPicture_(FailOnPicture), Words_(std::move(Words)),
          Threaded_(Threaded) {}
    ~StandInTextDocument() override { Close(); }
    int PageCount() override { return static_cast<int>(Pages_.size()); }
    TextPageSetup PageSetup(int Index) override { return Pages_.at(static_cast<std::size_t>(Index - 1)); }
    Picture TextAreaPicture(int Index, int Width, int Height) override { return Paint(Index, Width, Height, false); }
    Picture PagePicture(int Index, int Width, int Height) override { return Paint(Index, Width, Height, true); }
    Picture AreaPicture(int Index, double X, double Y, double AreaWidth, double AreaHeight, int Width,
                        int Height) override {
        Picture P = Paint(Index, Width, Height, false);
        PictureRequest& Asked = Log_.Pictures.back();
        Asked.X = X;
        Asked.Y = Y;
        Asked.AreaWidth = AreaWidth;
        Asked.AreaHeight = AreaHeight;
        return P;
    }
    PageWords Words(int /*Index*/) override { return Words_; }
    // Threaded documents give renderers for worker threads, which picture the pages
    // as the document does, each page after a pause of its own length, so that
    // pages finish out of order.
    std::unique_ptr<ITextPageRenderer> PageRenderer() override {
        if (!Threaded_) return nullptr;
        ++Log_.Renderers;
        return std::make_unique<Renderer>(*this);
    }
    void Close() override {
        if (!Closed_) ++Log_.Closed;
        Closed_ = true;
    }

private:
    class Renderer final : public ITextPageRenderer {
    public:
        explicit Renderer(StandInTextDocument& Document) : Document_(Document) {}
        Picture PagePicture(int Index, int Width, int Height) override {
            Pause(Index);
            return Document_.Paint(Index, Width, Height, true);
        }
        Picture AreaPicture(int Index, double, double, double, double, int Width, int Height) override {
            Pause(Index);
            return Document_.Paint(Index, Width, Height, false);
        }
        PageWords Words(int) override { return Document_.Words_; }

    private:
        static void Pause(int Index) { std::this_thread::sleep_for(std::chrono::milliseconds((Index * 7) % 5)); }
        StandInTextDocument& Document_;
    };

    Picture Paint(int Index, int Width, int Height, bool WholePage) {
        {
            const std::lock_guard Lock(LogMutex_);
            Log_.Pictures.push_back({Index, Width, Height, WholePage});
        }
        if (Index == FailOnPicture_) throw OfficeError("The stand-in office failed on page " + std::to_string(Index));
        Picture B;
        B.Width = Width;
        B.Height = Height;
        B.Rgb.assign(static_cast<std::size_t>(Width) * Height * 3, static_cast<std::uint8_t>(40 * Index));
        return B;
    }

    std::vector<TextPageSetup> Pages_;
    StandInLog& Log_;
    int FailOnPicture_;
    PageWords Words_;
    bool Threaded_;
    std::mutex LogMutex_;
    bool Closed_ = false;
};

class StandInOffice final : public IOfficeBridge {
public:
    // Documents by path; any other path is refused as the real office refuses it.
    std::map<std::string, std::vector<TextPageSetup>> Documents;
    int FailOnPicture = 0;
    // Whether documents give renderers for worker threads.
    bool Threaded = false;
    // The words every page of every document gives.
    PageWords Words;
    StandInLog Log;

    std::unique_ptr<IPresentation> OpenPresentation(const std::string& Path) override {
        throw OfficeError(Path + " is not a PowerPoint presentation");
    }
    std::unique_ptr<ITextDocument> OpenTextDocument(const std::string& Path) override {
        const auto Found = Documents.find(Path);
        if (Found == Documents.end()) throw OfficeError(Path + " is not a Word document");
        ++Log.Opened;
        return std::make_unique<StandInTextDocument>(Found->second, Log, FailOnPicture, Words, Threaded);
    }
    void Shutdown() override {}
};

} // namespace vellora::test
