// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <random>
#include <string>
#include <string_view>

#include "convert/ConversionContext.h"
#include "convert/ConversionOptions.h"
#include "convert/WatermarkSettings.h"
#include "pdf/PdfPage.h"

namespace vellora {

// Where the outline colour of each stamp comes from: three components 0..255 per
// stamp. A seam so tests can pin the colours.
class IStrokeColorSource {
public:
    virtual ~IStrokeColorSource() = default;
    virtual int NextComponent() = 0;
};

// Uniform components from a generator seeded once per run (from SOURCE_DATE_EPOCH
// when that is set, so output is reproducible).
class RandomStrokeColors final : public IStrokeColorSource {
public:
    RandomStrokeColors();
    int NextComponent() override;

private:
    std::mt19937 Generator_;
    std::uniform_int_distribution<int> Component_{0, 255};
};

// Stamps Settings' text on Page, on top of what is drawn there: bold, filled and
// outlined (render mode 2), filled in the font's colour, outlined in a fresh colour
// from Colors, at the page centre moved by the offset. A text that is blank after
// trimming draws nothing at all. The text is UTF-8 in any language: text that
// Windows-1252 holds is drawn as single-byte text, exactly as always; other text
// is drawn in the chosen face and, for the characters it lacks, in installed faces
// that have them (TPDFPage::UnicodeTextOut). Returns the characters no installed
// face has, which are left out, the first time the page's document meets them.
std::u32string DrawWatermark(TPDFPage& Page, const WatermarkSettings& Settings, IStrokeColorSource& Colors);
// The same with the process-wide random colours.
std::u32string DrawWatermark(TPDFPage& Page, const WatermarkSettings& Settings);
// The drivers' stamp: the settings read from Options' watermark source right now,
// the colours from Context.StrokeColors when set. Characters that no installed face
// has are reported once per document through Context.Prompt (MissingCharactersNotice).
void StampWatermark(TPDFPage& Page, const ConversionOptions& Options, const ConversionContext& Context);

// The notice for watermark characters that no installed face has: one line.
std::string MissingCharactersNotice(std::u32string_view Missing);

} // namespace vellora
