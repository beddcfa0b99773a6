// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/PdfImage.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pdf/PdfDocument.h"
#include "pdf/PdfErrors.h"
#include "platform/image/JpegInfo.h"

namespace vellora {

namespace {

std::vector<std::uint8_t> ReadWholeFile(const std::string& FileName) {
    auto Fail = [&](const char* What) -> EFileError {
        return EFileError(std::string("Cannot ") + What + " \"" + FileName + "\": " + std::strerror(errno));
    };
    const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) throw Fail("open");
    struct Closer {
        int Fd;
        ~Closer() { ::close(Fd); }
    } Close{Fd};
    struct stat St {};
    if (::fstat(Fd, &St) != 0) throw Fail("read");
    if (S_ISDIR(St.st_mode)) {
        errno = EISDIR;
        throw Fail("read");
    }
    // Read straight into the image's buffer. The size is only a first guess, as the
    // file may change while we read; a probe read confirms the end.
    std::vector<std::uint8_t> Bytes(St.st_size > 0 ? static_cast<std::size_t>(St.st_size) : 0);
    std::size_t Used = 0;
    for (;;) {
        std::uint8_t Probe[4096];
        const bool Full = Used == Bytes.size();
        const ssize_t Got =
            Full ? ::read(Fd, Probe, sizeof Probe) : ::read(Fd, Bytes.data() + Used, Bytes.size() - Used);
        if (Got < 0) {
            if (errno == EINTR) continue;
            throw Fail("read");
        }
        if (Got == 0) break;
        if (Full) Bytes.insert(Bytes.end(), Probe, Probe + Got);
        Used += static_cast<std::size_t>(Got);
    }
    Bytes.resize(Used);
    return Bytes;
}

} // namespace

std::unique_ptr<TPDFImage> TPDFImage::CreateFromFile(const std::string& FileName, TImageCompression Compression,
                                                     TPDFDocument& Document) {
    return CreateFromData(ReadWholeFile(FileName), FileName, Compression, Document);
}

std::unique_ptr<TPDFImage> TPDFImage::CreateFromData(std::vector<std::uint8_t> Data, const std::string& SourceName,
                                                     TImageCompression Compression, TPDFDocument& Document) {
    const JpegInfo Info = ReadJpegInfo(Data.data(), Data.size(), SourceName);
    auto Image = std::make_unique<TPDFImage>();
    Image->Document = &Document;
    Image->Compression = Compression;
    Image->Width = Info.Width;
    Image->Height = Info.Height;
    Image->Grayscale = Info.Components == 1;
    Image->Cmyk = Info.Components == 4;
    // Programs that write the Adobe marker store CMYK inverted; readers undo it
    // only when told through /Decode.
    Image->InvertedCmyk = Image->Cmyk && Info.AdobeMarker;
    Image->Data = std::move(Data);
    return Image;
}

void TPDFImage::Save(TPDFDocument& Doc) {
    if (Saved) return;
    // Without a CMYK profile to describe them, CMYK colours have no meaning an
    // archive file may rely on; the drivers hand over RGB or gray pictures only.
    if (Cmyk && Doc.Archiving())
        throw EPdfArchiveError("A picture in CMYK colours cannot go into a PDF/A file, which has only an sRGB profile");
    Doc.StartObj(ObjNum);
    Doc.WriteText("/Type /XObject");
    Doc.WriteText("/Subtype /Image");
    if (Grayscale)
        Doc.WriteText("/ColorSpace /DeviceGray");
    else if (Cmyk)
        Doc.WriteText("/ColorSpace /DeviceCMYK");
    else
        Doc.WriteText("/ColorSpace /DeviceRGB");
    if (InvertedCmyk) Doc.WriteText("/Decode [1 0 1 0 1 0 1 0]");
    Doc.WriteText("/BitsPerComponent " + std::to_string(BitsPerComponent));
    Doc.WriteText("/Width " + std::to_string(Width));
    Doc.WriteText("/Height " + std::to_string(Height));
    Doc.WriteText("/Filter /DCTDecode");
    Doc.WriteText("/Length " + std::to_string(Data.size()));
    Doc.CloseDict();
    Doc.StartStream();
    Doc.WriteBytes(Data.data(), Data.size());
    std::vector<std::uint8_t>().swap(Data);
    // "endstream" follows the last data byte directly, except in an archive file,
    // which wants a line end before it.
    if (Doc.Archiving()) Doc.WriteText("");
    Doc.CloseStream();
    Doc.CloseObj();
    Saved = true;
}

TPDFImage* TPDFImages::AddFromFile(const std::string& FileName, TImageCompression Compression) {
    return Add(TPDFImage::CreateFromFile(FileName, Compression, Document_));
}

TPDFImage* TPDFImages::Add(std::unique_ptr<TPDFImage> Image) {
    Items_.push_back(std::move(Image));
    Items_.back()->Name = "Im" + std::to_string(Count() - 1);
    return Items_.back().get();
}

} // namespace vellora
