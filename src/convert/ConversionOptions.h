// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "convert/WatermarkSettings.h"

namespace vellora {

// The screen whose fixed rectangle the screen-capture method pictures.
struct ScreenSize {
    int Width = 1024;
    int Height = 768;
};

// The Word conversion methods, numbered as the window's setting stores them.
enum WordMethodKind : int { WordMethodScreen = 0, WordMethodClipboard = 1 };

// What to do when Word (a process named winword.exe) is running before a Word
// conversion: ask the user through the context's prompt, end it, or leave it and
// convert nothing.
enum class RunningWordChoice { Ask, End, Leave };

// How Word pages and slides are made: pictures the office renders, or the office's
// own vector pages copied from its PDF export (VectorPages.h).
enum class PageKind { Picture, Vector };

// Whether the PDF is an archive (PDF/A) file: not, PDF/A-2b, PDF/A-1b, or PDF/A-2b
// when the document allows it and a plain PDF (saying so) when it does not.
enum class ArchiveChoice { None, A2b, A1b, Best };

// Everything the user chose for a conversion besides its files: the window's
// controls or the command line's flags, read once when the conversion starts. Each
// choice lives here and nowhere else; the drivers read it from here.
struct ConversionOptions {
    int PaperIndex = 0; // pictures: 0 A4, 1 A3, anything else A2
    // Pictures: recognise their text in these languages ("eng+deu") and lay it
    // invisibly over them; empty, none.
    std::string RecognitionLanguages;
    int SlidesPerPage = 1; // presentations: 1, 2, 3, 4, 6 or 9
    int WordMethod = WordMethodClipboard;
    ScreenSize Screen;       // the screen method's screen
    int ExportQuality = 100; // JPEG quality of Word page pictures, 1..100
    // Whether Word pages and slides carry their words as invisible text over their
    // pictures, so that the PDF can be searched, selected and read aloud.
    bool TextLayer = true;
    // Whether a presentation's hidden slides are converted too; a show leaves them out.
    bool HiddenSlides = false;
    // Whether Word pages and slides keep the document's links and bookmarks.
    bool Links = true;
    PageKind Pages = PageKind::Picture;             // Word documents and presentations
    ArchiveChoice PdfArchive = ArchiveChoice::None; // an archive (PDF/A) file, and its level
    bool OpenAfterConversion = false;
    RunningWordChoice RunningWord = RunningWordChoice::Ask;
    // Written as the Author of picture and presentation PDFs.
    std::string DocumentAuthor = "Vellora Converter User";
    // Written as the Author of Word PDFs when set; unset, they keep the writer's default.
    std::optional<std::string> WordDocumentAuthor;
    // The watermark, read anew for every stamp so changes made while converting take
    // effect. Called on the converting thread: the window's returns a copy of the
    // dialog's values that the dialog keeps current under a lock, never the widgets.
    std::function<WatermarkControls()> WatermarkSource = [] { return WatermarkControls{}; };
};

} // namespace vellora
