// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/ExifOrientation.h"
#include "platform/image/JpegErrorJump.h"
#include "platform/image/readers/PictureFile.h"
#include "platform/image/readers/PictureMessages.h"
#include "platform/image/readers/PictureReader.h"

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vellora {

namespace {

// Decodes JPEG pictures through libjpeg, row by row, into gray or RGB samples. Open connects a
// FileSource and the error handlers and reads the header, Start picks a reduced scale and begins
// decompression, and ReadRow fetches one line, turning CMYK inks into RGB. A libjpeg failure never
// returns to its caller: the handlers record a Stop reason and jump back to the setjmp in
// ReadHeader, StartDecompress or ReadScanline. These return false, and Fail then raises the
// matching exception from ordinary C++ code.
constexpr std::size_t SourceBufferSize = 64 * 1024;

// A libjpeg data source over a picture file. At the end of the file it warns and
// supplies an end-of-image marker, as libjpeg's own sources do; the warning is what
// tells a file cut short from a whole one.
struct FileSource {
    // Must stay first, so that the src pointer libjpeg hands back can be cast to the whole record.
    jpeg_source_mgr Base;
    FileCursor Cursor;
    JOCTET Buffer[SourceBufferSize];
    bool Ended;
};

extern "C" void InitSource(j_decompress_ptr) {}

// Called by libjpeg when the buffer is used up. Exceptions are caught here because they must not
// travel through libjpeg's C frames.
extern "C" boolean FillInputBuffer(j_decompress_ptr Info) {
    auto* Source = reinterpret_cast<FileSource*>(Info->src);
    std::size_t Got = 0;
    try {
        Got = Source->Cursor.Read(Source->Buffer, sizeof Source->Buffer);
    } catch (const EPictureError&) {
        Got = 0; // a read error ends the data like the end of the file
    }
    if (Got == 0) {
        // With OnMessage installed this does not come back: it records CutShort and jumps to the
        // waiting setjmp.
        WARNMS(Info, JWRN_JPEG_EOF);
        Source->Buffer[0] = 0xFF;
        Source->Buffer[1] = JPEG_EOI;
        Got = 2;
        Source->Ended = true;
    }
    Source->Base.next_input_byte = Source->Buffer;
    Source->Base.bytes_in_buffer = Got;
    return TRUE;
}

// Skips by using up whole buffers: with 65536 bytes buffered, a skip of 100000 refills once and
// then steps over the remaining 34464. A count equal to what is buffered leaves it empty, and
// libjpeg asks for more when it needs it.
extern "C" void SkipInputData(j_decompress_ptr Info, long Count) {
    auto* Source = reinterpret_cast<FileSource*>(Info->src);
    if (Count <= 0) return;
    auto Left = static_cast<std::size_t>(Count);
    while (Left > Source->Base.bytes_in_buffer) {
        Left -= Source->Base.bytes_in_buffer;
        FillInputBuffer(Info);
        if (Source->Ended) return;
    }
    Source->Base.next_input_byte += Left;
    Source->Base.bytes_in_buffer -= Left;
}

extern "C" void TermSource(j_decompress_ptr) {}

// Why decoding stopped, in words.
enum class Stop { None, CutShort, Damaged, TwelveBit, Unsupported, TooLarge };

struct DecodeErrors {
    JpegErrorJump Jump; // first, so libjpeg's err pointer is also this record's
    Stop Why;
};

// Sorts libjpeg's error codes into the reasons Fail can explain; any code not listed counts as
// damage.
Stop Classify(int Code) {
    switch (Code) {
    case JERR_BAD_PRECISION: return Stop::TwelveBit;
    case JERR_NO_BACKING_STORE:
    case JERR_OUT_OF_MEMORY:
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW: return Stop::TooLarge;
    case JERR_SOF_UNSUPPORTED:
    case JERR_NOTIMPL:
    case JERR_CONVERSION_NOTIMPL: return Stop::Unsupported;
    default: return Stop::Damaged;
    }
}

// libjpeg requires that error_exit does not return, hence the jump. The reason is stored first, as
// Fail has nothing else to go by but the message code.
extern "C" void OnFatalError(j_common_ptr Info) {
    auto* Errors = reinterpret_cast<DecodeErrors*>(Info->err);
    Errors->Why = Classify(Errors->Jump.Base.msg_code);
    std::longjmp(Errors->Jump.Jump, 1);
}

extern "C" void OnMessage(j_common_ptr Info, int Level) {
    // Missing data would otherwise be filled with gray and pass as a picture.
    auto* Errors = reinterpret_cast<DecodeErrors*>(Info->err);
    // Negative levels are warnings, the rest is trace output. Of the warnings, only the two below
    // stop decoding; others let the picture continue.
    if (Level >= 0) return;
    if (Errors->Jump.Base.msg_code == JWRN_JPEG_EOF) {
        Errors->Why = Stop::CutShort;
        std::longjmp(Errors->Jump.Jump, 1);
    }
    if (Errors->Jump.Base.msg_code == JWRN_HIT_MARKER) {
        Errors->Why = Stop::Damaged;
        std::longjmp(Errors->Jump.Jump, 1);
    }
}

// The smallest n of n/8 whose reduced picture still covers the wanted size.
int ChooseScale(int Width, int Height, int MinWidth, int MinHeight) {
    // Sizes round up as libjpeg's do. For 4000 x 3000 with 1000 x 700 wanted, N = 1 gives 500 x
    // 375, too small, and N = 2 gives 1000 x 750, so 2 is returned. A wish larger than the picture
    // ends at 8, full size.
    for (int N = 1; N < 8; ++N) {
        const long long W = (static_cast<long long>(Width) * N + 7) / 8;
        const long long H = (static_cast<long long>(Height) * N + 7) / 8;
        if (W >= MinWidth && H >= MinHeight) return N;
    }
    return 8;
}

class JpegReader final : public PictureReader {
public:
    explicit JpegReader(const PictureFile& File) : File_(File) {}

    // Reads and checks the header; on failure the destructor releases what was made.
    void Open() {
        const PictureFile& File = File_;
        std::memset(&Cinfo_, 0, sizeof Cinfo_);
        std::memset(&Errors_, 0, sizeof Errors_);
        // Zeroing leaves no bytes in the buffer, so libjpeg's first need for data calls
        // FillInputBuffer.
        std::memset(&Source_.Base, 0, sizeof Source_.Base);
        Source_.Ended = false;
        Cinfo_.err = UseJpegErrorJump(Errors_.Jump);
        Errors_.Jump.Base.error_exit = OnFatalError;
        Errors_.Jump.Base.emit_message = OnMessage;
        Source_.Cursor.File = &File;
        Source_.Base.init_source = InitSource;
        Source_.Base.fill_input_buffer = FillInputBuffer;
        Source_.Base.skip_input_data = SkipInputData;
        Source_.Base.resync_to_restart = jpeg_resync_to_restart;
        Source_.Base.term_source = TermSource;
        if (!ReadHeader()) Fail();
        Format_ = PictureFormat::Jpeg;
        CheckPictureSize(File.Path(), Cinfo_.image_width, Cinfo_.image_height);
        StoredWidth_ = static_cast<int>(Cinfo_.image_width);
        StoredHeight_ = static_cast<int>(Cinfo_.image_height);
        // Channels_ and Cmyk_ come from the stored colour space and decide the output space
        // StartDecompress asks for, so they must be set before Start.
        Channels_ = Cinfo_.jpeg_color_space == JCS_GRAYSCALE ? 1 : 3;
        Cmyk_ = Cinfo_.jpeg_color_space == JCS_CMYK || Cinfo_.jpeg_color_space == JCS_YCCK;
        // Adobe's CMYK JPEGs store inverted inks (255 = no ink); others store them plainly.
        InvertedInks_ = Cinfo_.saw_Adobe_marker;
        // A file may carry several APP1 segments; the search goes on until one gives an
        // orientation other than 1.
        for (jpeg_saved_marker_ptr M = Cinfo_.marker_list; M && Orientation_ == 1; M = M->next)
            if (M->marker == JPEG_APP0 + 1) Orientation_ = ReadExifOrientation(M->data, M->data_length);
    }
    ~JpegReader() override {
        // After a failure before or inside creation there is nothing for libjpeg to destroy.
        if (Created_) jpeg_destroy_decompress(&Cinfo_);
    }

    void Start(int MinWidth, int MinHeight) override {
        if (!StartDecompress(ChooseScale(StoredWidth_, StoredHeight_, MinWidth, MinHeight))) Fail();
        Width_ = static_cast<int>(Cinfo_.output_width);
        Height_ = static_cast<int>(Cinfo_.output_height);
        // CMYK lines have four samples per pixel and would overrun the caller's three-channel row,
        // so they land here first.
        Inks_.resize(static_cast<std::size_t>(Width_) * 4);
    }

    void ReadRow(std::uint8_t* Row) override {
        if (!ReadScanline(Cmyk_ ? Inks_.data() : Row)) Fail();
        if (!Cmyk_) return;
        for (int X = 0; X < Width_; ++X) {
            const JSAMPLE* Ink = &Inks_[static_cast<std::size_t>(X) * 4];
            // Both conventions are brought to 255 = no ink, after which each colour is darkened by
            // black: 128 with K = 200 gives (128 * 200 + 127) / 255 = 100.
            const int K = InvertedInks_ ? Ink[3] : 255 - Ink[3];
            for (int I = 0; I < 3; ++I) {
                const int Colour = InvertedInks_ ? Ink[I] : 255 - Ink[I];
                Row[X * 3 + I] = static_cast<std::uint8_t>((Colour * K + 127) / 255);
            }
        }
    }

private:
    // The functions that call setjmp create no object with a destructor.
    bool ReadHeader() {
        // The jump target is valid only while this function runs, so each function calling into
        // libjpeg for decoding sets its own. What must survive a jump is kept in members, not in
        // changed locals.
        if (setjmp(Errors_.Jump.Jump) != 0) return false;
        jpeg_create_decompress(&Cinfo_);
        Created_ = true;
        // libjpeg's own working memory: a progressive picture keeps all its coefficients.
        Cinfo_.mem->max_memory_to_use = static_cast<long>(MaxWholePictureBytes);
        Cinfo_.src = &Source_.Base;
        // Markers are dropped unless asked for before the header is read; Open looks for the
        // orientation in these.
        jpeg_save_markers(&Cinfo_, JPEG_APP0 + 1, 0xFFFF);
        jpeg_read_header(&Cinfo_, TRUE);
        return true;
    }

    bool StartDecompress(int Scale) {
        if (setjmp(Errors_.Jump.Jump) != 0) return false;
        Cinfo_.out_color_space = Channels_ == 1 ? JCS_GRAYSCALE : Cmyk_ ? JCS_CMYK : JCS_RGB;
        // libjpeg takes the output settings between reading the header and starting decompression.
        Cinfo_.scale_num = static_cast<unsigned>(Scale);
        Cinfo_.scale_denom = 8;
        jpeg_start_decompress(&Cinfo_);
        return true;
    }

    bool ReadScanline(JSAMPLE* Into) {
        if (setjmp(Errors_.Jump.Jump) != 0) return false;
        JSAMPROW Rows[1] = {Into};
        if (jpeg_read_scanlines(&Cinfo_, Rows, 1) != 1) ERREXIT(&Cinfo_, JERR_BAD_STATE);
        return true;
    }

    [[noreturn]] void Fail() const {
        const std::string& Path = File_.Path();
        // The cases need no break, because every Fail function throws.
        switch (Errors_.Why) {
        case Stop::CutShort: FailCutShort(Path);
        case Stop::TwelveBit:
            FailUnsupported(Path, "is a JPEG picture with more than 8 bits per colour, which cannot be converted; "
                                  "save it with 8 bits per colour first.");
        case Stop::Unsupported:
            FailUnsupported(Path, "is a lossless or hierarchical JPEG picture, which cannot be converted; "
                                  "save it as an ordinary JPEG first.");
        case Stop::TooLarge:
            // Progressive pictures can run out of memory at sizes a baseline file would manage, so
            // they get different advice.
            if (Cinfo_.progressive_mode)
                FailUnsupported(Path, "is a progressive JPEG picture too large to convert (" +
                                          std::to_string(Cinfo_.image_width) + " x " +
                                          std::to_string(Cinfo_.image_height) +
                                          " pixels); save it as a baseline JPEG or at a smaller size first.");
            FailTooLarge(Path, Cinfo_.image_width, Cinfo_.image_height);
        default:
            if (Errors_.Jump.Base.msg_code == JERR_NO_SOI) FailUnsupported(Path, "is not a readable JPEG picture.");
            FailDamaged(Path, "JPEG");
        }
    }

    const PictureFile& File_;
    jpeg_decompress_struct Cinfo_;
    DecodeErrors Errors_;
    FileSource Source_;
    bool Created_ = false;
    bool Cmyk_ = false;
    bool InvertedInks_ = false;
    std::vector<JSAMPLE> Inks_;
};

} // namespace

std::unique_ptr<PictureReader> OpenJpegReader(const PictureFile& File) {
    auto Reader = std::make_unique<JpegReader>(File);
    Reader->Open();
    return Reader;
}

} // namespace vellora
