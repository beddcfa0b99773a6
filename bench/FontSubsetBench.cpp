// SPDX-License-Identifier: GPL-3.0-or-later
// Time to subset an installed face: the printable Windows-1252 set and a
// 12-character text, tables read from the font file each run as the writer does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pdf/TrueTypeSubset.h"
#include "pdf/WinAnsi.h"

namespace {

// Times vellora::CreateFontSubset in two forms: one given only a face name, and one given a table
// source opened from the font file before the timing starts. Both first turn their text into a
// sorted list of distinct Unicode values outside the timed loop, so the lookup is not measured.
// Each iteration begins with an empty output vector, so no run gains from storage that an earlier
// one allocated.
std::vector<std::uint16_t> CodesOf(const std::string& Text) {
    std::vector<std::uint16_t> Codes;
    for (unsigned char C : Text) Codes.push_back(vellora::WinAnsiToUnicode(C));
    std::sort(Codes.begin(), Codes.end());
    // std::unique drops only neighbouring repeats, so the sort has to come first. "Confidential"
    // goes from 12 characters to 10 codes, as n and i occur twice.
    Codes.erase(std::unique(Codes.begin(), Codes.end()), Codes.end());
    return Codes;
}

std::string Printable() {
    std::string S;
    // Of the 224 values from 32 to 255, 127 and the five bytes Windows-1252 leaves unassigned are
    // skipped, which leaves 218.
    for (int C = 32; C < 256; ++C)
        if (C != 127 && C != 129 && C != 141 && C != 143 && C != 144 && C != 157) S.push_back(static_cast<char>(C));
    return S;
}

void Subset(benchmark::State& State, const std::string& Text) {
    const std::vector<std::uint16_t> Codes = CodesOf(Text);
    std::size_t Size = 0;
    for (auto _ : State) {
        std::vector<std::uint8_t> Out;
        vellora::CreateFontSubset("DejaVu Sans", 0, Out, static_cast<std::uint16_t>(Codes.size()), Codes.data());
        Size = Out.size();
        benchmark::DoNotOptimize(Out.data());
    }
    State.counters["bytes"] = static_cast<double>(Size);
}

// The subsetter alone, on a font file already mapped.
void SubsetBytes(benchmark::State& State, const std::string& Text) {
    const auto Mapped = vellora::MemoryFontTableSource::FromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // Source only refers to what Mapped holds, so Mapped must stay alive until the loop ends.
    const vellora::FontTableSource& Source = *Mapped;
    const std::vector<std::uint16_t> Codes = CodesOf(Text);
    for (auto _ : State) {
        std::vector<std::uint8_t> Out;
        vellora::CreateFontSubset(Source, "DejaVu Sans", 0, Out, static_cast<std::uint16_t>(Codes.size()),
                                  Codes.data());
        benchmark::DoNotOptimize(Out.data());
    }
}

void BM_SubsetDejaVuPrintable(benchmark::State& State) {
    Subset(State, Printable());
}
void BM_SubsetDejaVuTwelveChars(benchmark::State& State) {
    Subset(State, "Confidential");
}
void BM_SubsetBytesPrintable(benchmark::State& State) {
    SubsetBytes(State, Printable());
}
void BM_SubsetBytesTwelveChars(benchmark::State& State) {
    SubsetBytes(State, "Confidential");
}

BENCHMARK(BM_SubsetDejaVuPrintable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubsetDejaVuTwelveChars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubsetBytesPrintable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubsetBytesTwelveChars)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
