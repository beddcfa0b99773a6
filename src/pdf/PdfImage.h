// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vellora {

class TPDFDocument;

// The encoding a caller asks for; only JPEG data passed through unchanged exists.
enum TImageCompression : std::uint8_t { icJPEG };

// A JPEG picture as an image XObject. The JPEG bytes are kept unchanged until the
// image is written, exactly once, with "/DCTDecode".
class TPDFImage {
public:
    // Reads the whole file and its JPEG header. Raises EFileError when the file
    // cannot be read and EJpegError when it is not usable JPEG data; nothing is kept.
    static std::unique_ptr<TPDFImage> CreateFromFile(const std::string& FileName, TImageCompression Compression,
                                                     TPDFDocument& Document);
    // The same for JPEG bytes already in memory; SourceName appears in errors.
    static std::unique_ptr<TPDFImage> CreateFromData(std::vector<std::uint8_t> Data, const std::string& SourceName,
                                                     TImageCompression Compression, TPDFDocument& Document);

    // Writes the image object (numbering it) unless it was written already, then
    // releases the JPEG bytes.
    void Save(TPDFDocument& Document);

    TPDFDocument* Document = nullptr;
    TImageCompression Compression = icJPEG;
    std::string Name; // "Im" + index in the document's list
    int ObjNum = -1;
    int Height = 0;
    int Width = 0;
    std::vector<std::uint8_t> Data; // the JPEG bytes; emptied once written
    int BitsPerComponent = 8;
    bool Grayscale = false;    // one component: "/DeviceGray"
    bool Cmyk = false;         // four components: "/DeviceCMYK"
    bool InvertedCmyk = false; // Adobe-marked CMYK data stores inverted values
    bool Saved = false;
};

// The document's images; an image's index is its identity for pages. Owns them.
class TPDFImages {
public:
    explicit TPDFImages(TPDFDocument& Document) : Document_(Document) {}
    // Loads the file (see TPDFImage::CreateFromFile), appends it and names it.
    TPDFImage* AddFromFile(const std::string& FileName, TImageCompression Compression);
    TPDFImage* Add(std::unique_ptr<TPDFImage> Image);
    void Clear() { Items_.clear(); }
    int Count() const { return static_cast<int>(Items_.size()); }
    TPDFImage* Items(int Index) const { return Items_.at(static_cast<std::size_t>(Index)).get(); }

private:
    TPDFDocument& Document_;
    std::vector<std::unique_ptr<TPDFImage>> Items_;
};

} // namespace vellora
