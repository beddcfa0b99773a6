// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/Resampler.h"

#include <algorithm>
#include <cmath>

namespace vellora {

namespace {

float CatmullRom(float X) {
    X = std::fabs(X);
    if (X < 1) return 1.5f * X * X * X - 2.5f * X * X + 1;
    if (X < 2) return -0.5f * X * X * X + 2.5f * X * X - 4 * X + 2;
    return 0;
}

// Across: every output column sums its taps. The channel count is a constant so the
// inner loops unroll; this runs once for every sample of every source row.
template <int C>
void ScaleAcross(const std::vector<RowResampler::Taps>& Columns, const float* Row, float* Scaled) {
    for (const RowResampler::Taps& T : Columns) {
        float Sum[C] = {};
        const float* From = Row + static_cast<std::size_t>(T.First) * C;
        for (const float W : T.Weights) {
            for (int I = 0; I < C; ++I) Sum[I] += W * From[I];
            From += C;
        }
        for (int I = 0; I < C; ++I) *Scaled++ = Sum[I];
    }
}

// The nearest sample value, halves rounded up. In double, X + 0.5 is exact for any
// float in range, so this is std::lround without its cost.
std::uint8_t RoundToSample(float X) {
    return static_cast<std::uint8_t>(static_cast<double>(std::clamp(X, 0.0f, 255.0f)) + 0.5);
}

} // namespace

std::vector<RowResampler::Taps> RowResampler::AxisTaps(int Source, int Size) {
    std::vector<Taps> All(static_cast<std::size_t>(Size));
    const long long N = Source, M = Size;
    for (long long J = 0; J < M; ++J) {
        Taps& T = All[static_cast<std::size_t>(J)];
        if (M <= N) {
            // Output pixel J covers [J·N, (J+1)·N) and source pixel I covers [I·M, (I+1)·M),
            // both in units of 1/M of a source pixel, so overlaps are exact integers.
            const long long Begin = J * N, End = (J + 1) * N;
            T.First = static_cast<int>(Begin / M);
            for (long long I = T.First; I * M < End; ++I) {
                const long long Overlap = std::min((I + 1) * M, End) - std::max(I * M, Begin);
                T.Weights.push_back(static_cast<float>(static_cast<double>(Overlap) / static_cast<double>(N)));
            }
            continue;
        }
        // Enlarging: the cubic around the output pixel's centre, mapped into the source;
        // taps beyond the edges fold onto the edge pixel.
        const double Centre = (static_cast<double>(J) + 0.5) * static_cast<double>(N) / static_cast<double>(M) - 0.5;
        const long long Base = static_cast<long long>(std::floor(Centre));
        const long long Lo = std::clamp<long long>(Base - 1, 0, N - 1), Hi = std::clamp<long long>(Base + 2, 0, N - 1);
        T.First = static_cast<int>(Lo);
        T.Weights.assign(static_cast<std::size_t>(Hi - Lo + 1), 0.0f);
        float Sum = 0;
        for (long long I = Base - 1; I <= Base + 2; ++I) {
            const float W = CatmullRom(static_cast<float>(static_cast<double>(I) - Centre));
            T.Weights[static_cast<std::size_t>(std::clamp<long long>(I, 0, N - 1) - Lo)] += W;
            Sum += W;
        }
        for (float& W : T.Weights) W /= Sum;
    }
    return All;
}

RowResampler::RowResampler(int SourceWidth, int SourceHeight, int Channels, int Width, int Height)
    : SourceHeight_(SourceHeight), Channels_(Channels) {
    if (Width < 1 || Height < 1 || SourceWidth < 1 || SourceHeight < 1 || (Channels != 1 && Channels != 3))
        throw EPictureError("Cannot resize a picture to or from an empty size");
    Columns_ = AxisTaps(SourceWidth, Width);
    Rows_ = AxisTaps(SourceHeight, Height);
    Source_.resize(static_cast<std::size_t>(SourceWidth) * Channels);
    Scaled_.resize(static_cast<std::size_t>(Width) * Channels);
    Result_.Width = Width;
    Result_.Height = Height;
    Result_.Channels = Channels;
    Result_.Rgb.resize(static_cast<std::size_t>(Width) * Height * Channels);
}

void RowResampler::PushRow(const std::uint8_t* Row) {
    if (NextSource_ >= SourceHeight_) return;
    const int Y = NextSource_++;
    // Each sample feeds several output columns: converted once, exactly.
    std::copy(Row, Row + Source_.size(), Source_.begin());
    if (Channels_ == 3)
        ScaleAcross<3>(Columns_, Source_.data(), Scaled_.data());
    else
        ScaleAcross<1>(Columns_, Source_.data(), Scaled_.data());
    // Down: the row joins the sum of every open output row whose taps include it.
    for (std::size_t J = static_cast<std::size_t>(NextOutput_); J < Rows_.size() && Rows_[J].First <= Y; ++J) {
        const Taps& T = Rows_[J];
        if (Y > T.Last()) continue;
        const std::size_t Slot = J - static_cast<std::size_t>(NextOutput_);
        while (Open_.size() <= Slot) Open_.emplace_back(Scaled_.size(), 0.0f);
        const float W = T.Weights[static_cast<std::size_t>(Y - T.First)];
        std::vector<float>& Sum = Open_[Slot];
        for (std::size_t I = 0; I < Sum.size(); ++I) Sum[I] += W * Scaled_[I];
    }
    // Output rows whose last tap this was are complete.
    while (static_cast<std::size_t>(NextOutput_) < Rows_.size() && Rows_[NextOutput_].Last() <= Y) {
        std::uint8_t* To = Result_.Rgb.data() + static_cast<std::size_t>(NextOutput_) * Scaled_.size();
        if (!Open_.empty()) {
            const float* Sum = Open_.front().data();
            for (std::size_t I = 0; I < Scaled_.size(); ++I) To[I] = RoundToSample(Sum[I]);
            Open_.pop_front();
        }
        ++NextOutput_;
    }
}

Picture RowResampler::Finish() {
    if (NextSource_ != SourceHeight_) throw EPictureError("A picture was resized before all its rows arrived");
    return std::move(Result_);
}

Picture ResizePicture(const Picture& Source, int Width, int Height) {
    if (Width < 1 || Height < 1 || Source.Width < 1 || Source.Height < 1)
        throw EPictureError("Cannot resize a picture to or from an empty size");
    if (Width == Source.Width && Height == Source.Height) return Source;
    RowResampler Resampler(Source.Width, Source.Height, Source.Channels, Width, Height);
    const std::size_t RowSize = static_cast<std::size_t>(Source.Width) * Source.Channels;
    for (int Y = 0; Y < Source.Height; ++Y) Resampler.PushRow(Source.Rgb.data() + RowSize * Y);
    return Resampler.Finish();
}

} // namespace vellora
