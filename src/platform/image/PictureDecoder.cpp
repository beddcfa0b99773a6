// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/PictureDecoder.h"

#include "platform/image/ExifOrientation.h"
#include "platform/image/Resampler.h"
#include "platform/image/readers/PictureFile.h"
#include "platform/image/readers/PictureMessages.h"
#include "platform/image/readers/PictureReader.h"

#include <utility>
#include <vector>

namespace vellora {

// Keeps one picture file and opens a new reader on it for the header facts and again for each
// decode. A decode passes Start a size along the stored axes, reads the rows top to bottom, then
// turns the result upright. Info_ already has its sides swapped for quarter turns, so callers ask
// for upright sizes throughout.
PictureDecoder::PictureDecoder(const std::string& Path) : File_(std::make_unique<PictureFile>(Path)) {
    const auto Reader = OpenPictureReader(*File_);
    Info_.Format = Reader->Format();
    Info_.Width = Reader->StoredWidth();
    Info_.Height = Reader->StoredHeight();
    Info_.Orientation = Reader->Orientation();
    Info_.Channels = Reader->Channels();
    if (SwapsSides(Info_.Orientation)) std::swap(Info_.Width, Info_.Height);
}

PictureDecoder::~PictureDecoder() = default;

Picture PictureDecoder::DecodeToSize(int Width, int Height) const {
    const auto Reader = OpenPictureReader(*File_);
    // The size asked for is upright; the stored picture may lie on its side. It is
    // scaled as stored and turned afterwards, when it is small.
    const bool Swap = SwapsSides(Reader->Orientation());
    // With orientation 6, a request for 300 × 400 is scaled to 400 × 300 as stored, and
    // ApplyOrientation swaps the sides back.
    const int StoredWidth = Swap ? Height : Width;
    const int StoredHeight = Swap ? Width : Height;
    Reader->Start(StoredWidth, StoredHeight);
    // Start may have chosen a reduced JPEG size, so the reader's size is taken after it; the
    // resampler does the rest of the scaling.
    RowResampler Resampler(Reader->Width(), Reader->Height(), Reader->Channels(), StoredWidth, StoredHeight);
    std::vector<std::uint8_t> Row(static_cast<std::size_t>(Reader->Width()) * Reader->Channels());
    for (int Y = 0; Y < Reader->Height(); ++Y) {
        Reader->ReadRow(Row.data());
        Resampler.PushRow(Row.data());
    }
    return ApplyOrientation(Resampler.Finish(), Reader->Orientation());
}

Picture PictureDecoder::Decode(int MinWidth, int MinHeight) const {
    const auto Reader = OpenPictureReader(*File_);
    if (SwapsSides(Reader->Orientation())) std::swap(MinWidth, MinHeight);
    Reader->Start(MinWidth, MinHeight);
    // Runs before the resize below, so a picture too large to hold whole is refused before its
    // buffer is allocated.
    CheckWholePicture(File_->Path(), static_cast<std::uint64_t>(Reader->Width()),
                      static_cast<std::uint64_t>(Reader->Height()), Reader->Channels());
    Picture Stored;
    Stored.Width = Reader->Width();
    Stored.Height = Reader->Height();
    Stored.Channels = Reader->Channels();
    const std::size_t RowSize = static_cast<std::size_t>(Stored.Width) * Stored.Channels;
    Stored.Rgb.resize(RowSize * Stored.Height);
    for (int Y = 0; Y < Stored.Height; ++Y) Reader->ReadRow(Stored.Rgb.data() + RowSize * Y);
    return ApplyOrientation(Stored, Reader->Orientation());
}

} // namespace vellora
