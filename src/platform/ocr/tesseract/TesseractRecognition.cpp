// SPDX-License-Identifier: GPL-3.0-or-later
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/ocr/TextRecognition.h"
#include "platform/ocr/TextRecognitionModule.h"

namespace vellora {
namespace {

// Words the recogniser is less sure of than this are mostly texture read as
// letters (grass, fabric, noise in a photo); leaving them out keeps a picture
// without text free of a layer of nonsense.
constexpr float LeastConfidence = 45.0F;

bool IsBlank(const char* Text) {
    for (; *Text; ++Text)
        if (*Text != ' ' && *Text != '\t' && *Text != '\n' && *Text != '\r') return false;
    return true;
}

} // namespace

PageWords RecogniseText(const Picture& Picture, const std::string& Languages, int DotsPerInch) {
    if (Picture.Width <= 0 || Picture.Height <= 0 || (Picture.Channels != 1 && Picture.Channels != 3) ||
        Picture.Rgb.size() != static_cast<std::size_t>(Picture.Width) * Picture.Height * Picture.Channels)
        throw ERecognitionError("Text cannot be recognised in a picture without pixels.");

    tesseract::TessBaseAPI Api;
    // Only the installed data, never a path from the environment.
    // The caller checked the languages (CheckRecognitionLanguages).
    if (Api.Init(VELLORA_TESSDATA_DIR, Languages.c_str(), tesseract::OEM_LSTM_ONLY) != 0)
        throw ERecognitionError("The recogniser cannot load its data for \"" + Languages + "\".");
    Api.SetVariable("debug_file", "/dev/null");
    Api.SetVariable("user_defined_dpi", std::to_string(std::clamp(DotsPerInch, 70, 2400)).c_str());
    // Pages of photos and scans: columns, captions, headings, found by the layout analysis.
    Api.SetPageSegMode(tesseract::PSM_AUTO);
    Api.SetImage(Picture.Rgb.data(), Picture.Width, Picture.Height, Picture.Channels, Picture.Width * Picture.Channels);
    if (Api.Recognize(nullptr) != 0) throw ERecognitionError("The recogniser failed to read the picture.");

    PageWords Result;
    std::unique_ptr<tesseract::ResultIterator> Words(Api.GetIterator());
    if (Words) {
        do {
            const std::unique_ptr<char[]> Text(Words->GetUTF8Text(tesseract::RIL_WORD));
            if (!Text || IsBlank(Text.get()) || Words->Confidence(tesseract::RIL_WORD) < LeastConfidence) continue;
            int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
            if (!Words->BoundingBox(tesseract::RIL_WORD, &X1, &Y1, &X2, &Y2) || X2 <= X1 || Y2 <= Y1) continue;
            Result.Words.push_back({Text.get(), static_cast<double>(X1), static_cast<double>(Y1),
                                    static_cast<double>(X2 - X1), static_cast<double>(Y2 - Y1)});
        } while (Words->Next(tesseract::RIL_WORD));
    }
    Api.End();
    if (!Result.Words.empty()) {
        Result.PageWidth = Picture.Width;
        Result.PageHeight = Picture.Height;
    }
    return Result;
}

} // namespace vellora

// What the programs look up by name once they have loaded this module.
extern "C" {
__attribute__((visibility("default"))) extern const vellora::TextRecogniser VelloraTextRecogniser;
const vellora::TextRecogniser VelloraTextRecogniser = &vellora::RecogniseText;
}
