// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to one picture reader, chosen when the target is built
// (VELLORA_FUZZ_READER names its opening function), through the same path as a
// conversion: the header, then every row through the scaler. A reader must either
// read the bytes or raise EPictureError, never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/image/ExifOrientation.h"
#include "platform/image/Resampler.h"
#include "platform/image/readers/PictureFile.h"
#include "platform/image/readers/PictureReader.h"

namespace {

// The input as a regular file in memory, reopened by path as a conversion would.
const std::string& InputPath() {
    static const int Fd = ::memfd_create("fuzz-picture", MFD_CLOEXEC);
    static const std::string Path = "/proc/self/fd/" + std::to_string(Fd);
    return Path;
}

void WriteInput(const std::uint8_t* Data, std::size_t Size) {
    const int Fd = std::stoi(InputPath().substr(std::string("/proc/self/fd/").size()));
    if (::ftruncate(Fd, 0) != 0) __builtin_trap();
    std::size_t Done = 0;
    while (Done < Size) {
        const ssize_t Wrote = ::pwrite(Fd, Data + Done, Size - Done, static_cast<off_t>(Done));
        if (Wrote <= 0) __builtin_trap();
        Done += static_cast<std::size_t>(Wrote);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    WriteInput(Data, Size);
    try {
        const vellora::PictureFile File(InputPath());
        const auto Reader = VELLORA_FUZZ_READER(File);
        // Pictures above a few million pixels only cost time here: their rows are
        // the same code as a small picture's.
        if (static_cast<long long>(Reader->StoredWidth()) * Reader->StoredHeight() > 4'000'000) return 0;
        Reader->Start(24, 16);
        vellora::RowResampler Resampler(Reader->Width(), Reader->Height(), Reader->Channels(), 24, 16);
        std::vector<std::uint8_t> Row(static_cast<std::size_t>(Reader->Width()) * Reader->Channels());
        for (int Y = 0; Y < Reader->Height(); ++Y) {
            Reader->ReadRow(Row.data());
            Resampler.PushRow(Row.data());
        }
        vellora::ApplyOrientation(Resampler.Finish(), Reader->Orientation());
    } catch (const vellora::EPictureError&) {
        // A clear refusal is a correct answer to a broken picture.
    }
    return 0;
}
