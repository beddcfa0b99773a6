// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "convert/ConversionContext.h"
#include "convert/ConversionOptions.h"
#include "convert/WordPagePictures.h"
#include "convert/WordPagePlacement.h"
#include "pdf/PdfDocument.h"
#include "platform/office/OfficeBridge.h"

namespace vellora {

// The Word driver: a Word document laid out by the office, turned page by page into
// pictures placed on the pages of a PDF file (WordPDFDocument_). One driver serves one
// conversion: create, OpenDocument, one Export..., destroy.
class TMyWord {
public:
    // The message shown when the office cannot be started; the next call then fails.
    static constexpr const char* NoWordMessage = "No installation word or install word version is wrong";
    // The screen-capture rectangle: 460 pixels wide, centred, from y = 85 to 40 pixels
    // above the screen's bottom.
    static constexpr int CaptureWidth = 460;
    static constexpr int CaptureTop = 85;
    static constexpr int CaptureBottomGap = 40;
    // The screens the method takes: the rectangle fits, and its picture is one the
    // office can render.
    static constexpr int MinScreenWidth = CaptureWidth;
    static constexpr int MinScreenHeight = CaptureTop + CaptureBottomGap + 1;
    static constexpr int MaxScreenWidth = MaxPagePictureSide;
    static constexpr int MaxScreenHeight = CaptureTop + CaptureBottomGap + MaxPagePictureSide;

    // ConnectWord. Visible has no effect: the office always runs without a window.
    // Options gives the picture quality, the text layer, the screen of the screen
    // method, whether to open the PDF afterwards, its Author and the watermark.
    TMyWord(IOfficeBridge& Office, ConversionOptions Options, const ConversionContext& Context, bool Visible);
    // Closes the document without saving. The office itself is kept for the next
    // conversion; its owner ends it.
    ~TMyWord();
    TMyWord(const TMyWord&) = delete;
    TMyWord& operator=(const TMyWord&) = delete;

    // Opens FileName hidden; the office never writes to it, so ReadOnly is always
    // in effect.
    void OpenDocument(const std::string& FileName, bool ReadOnly);
    // The number of the last page.
    int PageCount();
    // Page PageNo's set-up in points and its picture, kept for SaveClipboardPageImage
    // the way Word leaves a copied page on the clipboard.
    void CopyPageAsPicture(int PageNo, float& PageWidth, float& PageHeight, float& LeftMargin, float& TopMargin,
                           float& RightMargin, float& BottomMargin, bool& Landscape);
    // Word's picture of the text area, at 0.8 of its size, is Width x Height. Saved
    // (JPEG at the options' ExportQuality, or a bitmap for a ".bmp" name) is the whole page at
    // that picture's scale, as far as it falls on the PDF page (the current page of
    // WordPDFDocument_, else A4 in the page's orientation): see
    // ClipboardPagePlacement, whose result SavedPlacement then gives.
    void SaveClipboardPageImage(const std::string& FileName, int& Width, int& Height);
    const PagePlacement& SavedPlacement() const;
    // Word turns automatic list numbers into text before copying pages; the office's
    // page pictures already show the numbers, so there is nothing to do (nor to undo).
    void ConvertListNumbersToText() {}
    void UndoListNumbers() {}
    // Closes the document; the office never saves it, whatever SaveChanges says.
    void CloseActiveDocument(bool SaveChanges);

    // Method 1: each page pictured whole, placed so that its text area lies inside
    // the page's margins as Word's text-area picture would.
    void ExportByClipboard(const std::string& TargetPath);
    // Method 0: each whole page pictured at the capture rectangle's size of the
    // options' Screen.
    void ExportByScreen(const std::string& TargetPath);

    // The size of the page picture Word would put on the clipboard for a text area of
    // the given size in points: 96 pixels per inch, rounded to whole pixels.
    static int MetafilePixels(float Points);

    // Makes WordPDFDocument_ (by default one that tells the prompt when the finished
    // file cannot be opened); tests give a document with a fixed clock.
    std::function<std::unique_ptr<TPDFDocument>()> CreatePDFDocument;

private:
    struct ClipboardPicture {
        int PageNo = 0;
        int Width = 0; // pixels at 96 per inch
        int Height = 0;
        TextPageSetup Setup;
        PagePlacement Saved; // once saved
    };

    // Plans the picture of the page in Clipboard_ for a PDF page of PdfWidth x
    // PdfHeight (see SaveClipboardPageImage) and keeps its placement.
    WordPageJob PlanClipboardPicture(long double PdfWidth, long double PdfHeight, int& Width, int& Height);
    void ConnectWord(bool Visible);
    ITextDocument& Document();
    void StampWatermark();

    IOfficeBridge& Office_;
    const ConversionOptions Options_;
    const ConversionContext& Context_;
    std::unique_ptr<ITextDocument> Document_;
    std::optional<ClipboardPicture> Clipboard_;
    std::unique_ptr<TPDFDocument> WordPDFDocument_;
};

// The whole conversion as the Convert command runs it: Source opened in the office
// and written to TargetPath by the options' method.
void ConvertWordDocument(const std::string& Source, const std::string& TargetPath, const ConversionOptions& Options,
                         ConversionContext& Context);

} // namespace vellora
