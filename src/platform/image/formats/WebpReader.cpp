// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/ExifOrientation.h"
#include "platform/image/readers/PictureFile.h"
#include "platform/image/readers/PictureMessages.h"
#include "platform/image/readers/PictureReader.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <vector>

namespace vellora {

namespace {

// A WebP picture (the first frame of an animation), decoded whole by libwebp: the
// file and its pixels must fit the memory allowed for whole pictures.
class WebpReader final : public PictureReader {
public:
    // Only a reference is kept, so the file must outlive the reader.
    explicit WebpReader(const PictureFile& File) : File_(File) {}

    // Reads the headers, size and orientation and checks the memory needed; the pixels are decoded
    // in Start, from the bytes kept in Data_.
    void Open() {
        const std::string& Path = File_.Path();
        Data_ = File_.ReadAll(MaxWholePictureBytes);
        WebPBitstreamFeatures Features;
        const VP8StatusCode Status = WebPGetFeatures(Data_.data(), Data_.size(), &Features);
        if (Status == VP8_STATUS_NOT_ENOUGH_DATA) FailCutShort(Path);
        if (Status != VP8_STATUS_OK) FailDamaged(Path, "WebP");
        Format_ = PictureFormat::Webp;
        Animated_ = Features.has_animation != 0;
        const WebPData Whole{Data_.data(), Data_.size()};
        WebPDemuxState State = WEBP_DEMUX_PARSING_HEADER;
        // The partial form reports how far parsing got, which tells a file that ends early from a
        // damaged one. The demuxer points into Data_ rather than copying it, so Data_ must not
        // change until it is deleted.
        WebPDemuxer* Demux = WebPDemuxPartial(&Whole, &State);
        if (!Demux || State != WEBP_DEMUX_DONE) {
            // Nothing owns the demuxer, so it is deleted before either failure leaves the method.
            WebPDemuxDelete(Demux);
            if (State == WEBP_DEMUX_PARSED_HEADER || State == WEBP_DEMUX_PARSING_HEADER) FailCutShort(Path);
            FailDamaged(Path, "WebP");
        }
        // The canvas is the size of the whole picture; a frame of an animation may cover only part
        // of it.
        StoredWidth_ = static_cast<int>(WebPDemuxGetI(Demux, WEBP_FF_CANVAS_WIDTH));
        StoredHeight_ = static_cast<int>(WebPDemuxGetI(Demux, WEBP_FF_CANVAS_HEIGHT));
        WebPChunkIterator Exif;
        if (WebPDemuxGetChunk(Demux, "EXIF", 1, &Exif)) {
            // The chunk holds the TIFF structure, by some writers still behind JPEG's prefix.
            std::vector<std::uint8_t> Segment;
            // The size is tested first so that memcmp stays within the chunk. A chunk that starts
            // directly with the TIFF header gets the six-byte prefix put before it, so the
            // orientation is read from the same layout either way.
            if (Exif.chunk.size < 6 || std::memcmp(Exif.chunk.bytes, "Exif\0\0", 6) != 0)
                Segment = {'E', 'x', 'i', 'f', 0, 0};
            Segment.insert(Segment.end(), Exif.chunk.bytes, Exif.chunk.bytes + Exif.chunk.size);
            Orientation_ = ReadExifOrientation(Segment.data(), Segment.size());
            WebPDemuxReleaseChunkIterator(&Exif);
        }
        // Deleted before the memory check, which may leave the method by failing.
        WebPDemuxDelete(Demux);
        // An animation is put together on a canvas of its own, and the decoder keeps two.
        CheckWholePicture(Path, static_cast<std::uint64_t>(StoredWidth_), static_cast<std::uint64_t>(StoredHeight_),
                          Animated_ ? 12 : 4);
        // Alpha is not handed on: ReadRow lays the colours over white.
        Channels_ = 3;
    }

    void Start(int, int) override {
        Width_ = StoredWidth_;
        Height_ = StoredHeight_;
        const std::string& Path = File_.Path();
        // Four bytes a pixel: 640 by 480 takes 1,228,800 bytes.
        Pixels_.resize(static_cast<std::size_t>(Width_) * Height_ * 4);
        if (Animated_) {
            DecodeFirstFrame();
        } else {
            WebPDecoderConfig Config;
            if (!WebPInitDecoderConfig(&Config)) FailDamaged(Path, "WebP");
            Config.output.colorspace = MODE_RGBA;
            // libwebp writes straight into Pixels_, with no second buffer to copy from.
            // WebPFreeDecBuffer leaves such memory alone, so the pixels outlast it.
            Config.output.is_external_memory = 1;
            Config.output.u.RGBA.rgba = Pixels_.data();
            Config.output.u.RGBA.stride = Width_ * 4;
            Config.output.u.RGBA.size = Pixels_.size();
            const VP8StatusCode Status = WebPDecode(Data_.data(), Data_.size(), &Config);
            WebPFreeDecBuffer(&Config.output);
            if (Status == VP8_STATUS_NOT_ENOUGH_DATA) FailCutShort(Path);
            if (Status != VP8_STATUS_OK) FailDamaged(Path, "WebP");
        }
        // Swapping with an empty vector gives the memory back, which clear() would not. The
        // compressed bytes are then gone, so Start can run only once.
        std::vector<std::uint8_t>().swap(Data_);
    }

    // Needs Start first, and at most Height_ calls, as NextRow_ is not checked. For X = 2 and C =
    // 1 it reads the colour at From[9] and the alpha at From[11], and writes Row[7].
    void ReadRow(std::uint8_t* Row) override {
        const std::uint8_t* From = Pixels_.data() + static_cast<std::size_t>(NextRow_++) * Width_ * 4;
        for (int X = 0; X < Width_; ++X)
            for (int C = 0; C < 3; ++C) Row[X * 3 + C] = OverWhite(From[X * 4 + C], From[X * 4 + 3]);
    }

private:
    // The animation decoder returns whole canvases, so the frame fills Pixels_ exactly; Start must
    // have sized it beforehand.
    void DecodeFirstFrame() {
        WebPAnimDecoderOptions Options;
        if (!WebPAnimDecoderOptionsInit(&Options)) FailDamaged(File_.Path(), "WebP");
        Options.color_mode = MODE_RGBA;
        Options.use_threads = 0;
        const WebPData Whole{Data_.data(), Data_.size()};
        WebPAnimDecoder* Decoder = WebPAnimDecoderNew(&Whole, &Options);
        if (!Decoder) FailDamaged(File_.Path(), "WebP");
        std::uint8_t* Frame = nullptr;
        int Timestamp = 0;
        const bool Ok = WebPAnimDecoderGetNext(Decoder, &Frame, &Timestamp) && Frame;
        // Frame is the decoder's own memory and dies with it, so it is copied before the deletion.
        if (Ok) std::memcpy(Pixels_.data(), Frame, Pixels_.size());
        WebPAnimDecoderDelete(Decoder);
        // Reported only after the decoder is deleted, so that a failure does not leak it.
        if (!Ok) FailDamaged(File_.Path(), "WebP");
    }

    const PictureFile& File_;
    // The compressed file, filled by Open and emptied at the end of Start.
    std::vector<std::uint8_t> Data_;
    std::vector<std::uint8_t> Pixels_;
    bool Animated_ = false;
    int NextRow_ = 0;
};

} // namespace

std::unique_ptr<PictureReader> OpenWebpReader(const PictureFile& File) {
    auto Reader = std::make_unique<WebpReader>(File);
    // If this throws, the unique_ptr frees the half-opened reader and its buffers.
    Reader->Open();
    return Reader;
}

} // namespace vellora
