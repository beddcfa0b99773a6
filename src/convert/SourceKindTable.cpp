// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/SourceKindTable.h"

#include <stdexcept>

#include "convert/InputChecks.h"
#include "convert/PictureDriver.h"
#include "convert/SlidesDriver.h"
#include "convert/VectorPages.h"
#include "convert/WordDriver.h"
#include "platform/system/Text.h"

namespace vellora {

// Holds one table row per kind of source file, with its texts, its extensions and pointers to its
// input check and drivers, and looks rows up by kind or by a path's extension. The lookups search
// from the top and hand back a reference or pointer into the table, so a caller's own table must
// outlive what it gets back. The default table is built on the first call and lives until the
// program ends.
const SourceKindTable& SourceKinds() {
    // Rows are filled by position, so their values must follow the order of SourceKind's fields.
    // The picture row stops after its driver, leaving GuardsAgainstWord false and ConvertAsVector
    // null; its lambda captures nothing and so fits the plain function pointer. An empty MIME
    // list, as for .jpeg, claims no type of its own.
    static const SourceKindTable Table{
        {ConversionKind::Picture,
         OfficeFamily::None,
         "picture",
         "Convert pictures (JPEG, PNG, BMP, TIFF, GIF, WebP, HEIF, AVIF) to one-page PDFs",
         "JPEG, PNG, BMP, TIFF, GIF, WebP, HEIF or AVIF pictures",
         3,
         "Picture",
         "",
         {{".jpg", {"image/jpeg"}},
          {".bmp", {"image/bmp"}},
          {".wmf", {"image/wmf", "image/x-wmf"}, false},
          {".emf", {"image/emf", "image/x-emf"}, false},
          {".jpeg", {}},
          {".png", {"image/png"}},
          {".heic", {"image/heic"}},
          {".heif", {"image/heif"}},
          {".avif", {"image/avif"}},
          {".webp", {"image/webp"}},
          {".tif", {"image/tiff"}},
          {".tiff", {}},
          {".gif", {"image/gif"}}},
         ValidatePictureInput,
         [](const std::string& Source, const std::string& Target, const ConversionOptions& Options,
            ConversionContext& Context) { ConvertPictureToPDF(Source, Target, Options, Context); }},
        {ConversionKind::Presentation,
         OfficeFamily::Presentation,
         "ppt",
         "Convert PowerPoint presentations, 1, 2, 3, 4, 6 or 9 slides to a landscape A4 page",
         "PowerPoint presentations (.ppt, .pps, .pptx, .ppsx, .odp)",
         2,
         "PowerPoint",
         ".ppt",
         {{".ppt", {"application/vnd.ms-powerpoint"}},
          {".pps", {}},
          {".pptx", {"application/vnd.openxmlformats-officedocument.presentationml.presentation"}},
          {".ppsx", {"application/vnd.openxmlformats-officedocument.presentationml.slideshow"}},
          {".odp", {"application/vnd.oasis.opendocument.presentation"}}},
         ValidatePPTInput,
         ConvertPresentation,
         false,
         ConvertPresentationAsVector},
        {ConversionKind::WordDocument,
         OfficeFamily::TextDocument,
         "word",
         "Convert Word documents, each page a picture placed inside the page's margins",
         "Word documents (.doc, .docx, .docm, .dotx, .rtf, .odt)",
         1,
         "Word",
         ".doc",
         {{".doc", {"application/msword"}},
          {".docx", {"application/vnd.openxmlformats-officedocument.wordprocessingml.document"}},
          {".docm", {"application/vnd.ms-word.document.macroEnabled.12"}},
          {".dotx", {"application/vnd.openxmlformats-officedocument.wordprocessingml.template"}},
          {".rtf", {"application/rtf", "text/rtf"}},
          {".odt", {"application/vnd.oasis.opendocument.text"}}},
         ValidateWordInput,
         ConvertWordDocument,
         true,
         ConvertWordAsVector},
    };
    return Table;
}

const SourceKind& SourceKindOf(ConversionKind Kind, const SourceKindTable& Table) {
    for (const SourceKind& Row : Table)
        if (Row.Kind == Kind) return Row;
    throw std::out_of_range("No source kind " + std::to_string(static_cast<int>(Kind)) + " is known");
}

const SourceKind* SourceKindForFile(const std::string& Path, const SourceKindTable& Table) {
    const auto Slash = Path.find_last_of('/');
    const auto Dot = Path.find_last_of('.');
    // No extension when there is no dot, when the last dot belongs to a folder ("/a.b/report"), or
    // when nothing follows it ("report."). A bare ".doc" does count as one.
    if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash) || Dot + 1 == Path.size())
        return nullptr;
    const std::string Extension = UpperAscii(Path.substr(Dot));
    // Extensions marked as not converted match too: "x.wmf" yields the picture row, so a row found
    // here doesn't mean the file can be converted. If two rows listed the same extension, the
    // earlier would win.
    for (const SourceKind& Row : Table)
        for (const SourceExtension& Listed : Row.Extensions)
            if (UpperAscii(Listed.Name) == Extension) return &Row;
    return nullptr;
}

std::vector<std::string> ConvertedExtensions(const SourceKind& Kind) {
    std::vector<std::string> Names;
    // substr(1) drops the leading dot and throws on an empty name, so each listed name needs its
    // dot. The picture row's 13 extensions give 11 names, .wmf and .emf being left out.
    for (const SourceExtension& Extension : Kind.Extensions)
        if (Extension.Converted) Names.push_back(Extension.Name.substr(1));
    return Names;
}

} // namespace vellora
