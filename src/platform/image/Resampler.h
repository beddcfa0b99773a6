// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/image/Picture.h"

namespace vellora {

// Scales a picture that arrives row by row, top to bottom, to exactly Width × Height
// pixels, keeping only the rows still being summed. Shrinking averages areas: every
// output pixel is the mean of the source area it covers, weighted by how much of
// each source pixel lies inside, so fine detail cannot alias. Enlarging interpolates
// with the Catmull-Rom cubic. Both axes are scaled separately.
class RowResampler {
public:
    RowResampler(int SourceWidth, int SourceHeight, int Channels, int Width, int Height);

    // The next source row: SourceWidth × Channels samples.
    void PushRow(const std::uint8_t* Row);

    // The scaled picture, once every source row was pushed.
    Picture Finish();

    // The source pixels an output pixel draws on, along one axis, and their weights
    // (which add up to 1).
    struct Taps {
        int First = 0;
        std::vector<float> Weights;
        int Last() const { return First + static_cast<int>(Weights.size()) - 1; }
    };
    static std::vector<Taps> AxisTaps(int Source, int Size);

private:
    int SourceHeight_, Channels_;
    std::vector<Taps> Columns_, Rows_;
    std::vector<float> Source_;           // the current source row
    std::vector<float> Scaled_;           // the current source row, scaled across
    std::deque<std::vector<float>> Open_; // sums of the output rows not yet complete
    int NextSource_ = 0, NextOutput_ = 0;
    Picture Result_;
};

// The picture scaled to exactly Width × Height pixels (both at least 1), as
// RowResampler does it.
Picture ResizePicture(const Picture& Source, int Width, int Height);

} // namespace vellora
