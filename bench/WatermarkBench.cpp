// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of a watermark in a script Windows-1252 cannot hold (composite fonts:
// face lookup per character, shaping, a glyph-number subset, /W and /ToUnicode)
// next to a Windows-1252 one (a simple font and its character subset): whole
// documents of 1 and 100 stamped pages written into memory. See bench/README.md.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "convert/Watermark.h"
#include "pdf/PdfDocument.h"

namespace {

using namespace vellora;

class CountingSink final : public IPDFSink {
public:
    explicit CountingSink(std::size_t& Bytes) : Bytes_(Bytes) {}
    void Write(const char*, std::size_t Length) override { Bytes_ += Length; }
    void Close() override {}

private:
    std::size_t& Bytes_;
};

class FixedColors final : public IStrokeColorSource {
public:
    int NextComponent() override { return 128; }
};

const std::string Texts[] = {
    "CONFIDENTIAL",                                                              // Windows-1252
    "\xE6\x9C\xBA\xE5\xAF\x86\xE6\x96\x87\xE4\xBB\xB6",                          // 机密文件: a fallback face
    "\xD0\xA1\xD0\xB5\xD0\xBA\xD1\x80\xD0\xB5\xD1\x82\xD0\xBD\xD0\xBE",          // Секретно: the chosen face
    "\xD8\xB3\xD8\xB1\xD9\x8A \xD9\x84\xD9\x84\xD8\xBA\xD8\xA7\xD9\x8A\xD8\xA9", // سري للغاية: joined, right to left
};

// Args: the text's index, the number of pages, the face asked for (0 "Arial", not
// installed here, so a standard font for Windows-1252 text; 1 "DejaVu Sans", embedded).
void BM_WatermarkedDocument(benchmark::State& State) {
    const std::string& Text = Texts[static_cast<std::size_t>(State.range(0))];
    const auto Pages = State.range(1);
    WatermarkSettings Settings;
    Settings.WatermarkText = Text;
    Settings.Font.Name = State.range(2) == 0 ? "Arial" : "DejaVu Sans";
    Settings.Font.Size = 36;
    FixedColors Colors;
    std::size_t Bytes = 0;
    for (auto _ : State) {
        Bytes = 0;
        TPDFDocument Document;
        Document.SetShellOpener([](const std::string&) {});
        Document.SetFileName("memory.pdf");
        Document.SetSinkFactory([&](const std::string&) { return std::make_unique<CountingSink>(Bytes); });
        Document.BeginDoc();
        for (std::int64_t P = 0; P < Pages; ++P) {
            if (P > 0) Document.NewPage();
            DrawWatermark(*Document.CurrentPage(), Settings, Colors);
        }
        Document.EndDoc();
    }
    State.counters["bytes"] = static_cast<double>(Bytes);
}

BENCHMARK(BM_WatermarkedDocument)
    ->ArgNames({"text", "pages", "face"})
    ->ArgsProduct({{0, 1, 2, 3}, {1, 100}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
