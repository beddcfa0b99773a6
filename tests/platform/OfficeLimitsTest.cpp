// SPDX-License-Identifier: GPL-3.0-or-later
// The office within its limits: a document that needs more memory than the office
// may take fails with a sentence naming it, the limit and how to raise it, and
// the next document converts.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/office/libreoffice/LibreOfficeBridge.h"
#include "support/OfficeTestSupport.h"
#include "support/StoredZip.h"

namespace vellora::test {
namespace {
namespace fs = std::filesystem;

std::string Be32(std::uint32_t V) {
    return {static_cast<char>(V >> 24), static_cast<char>(V >> 16), static_cast<char>(V >> 8), static_cast<char>(V)};
}

std::string PngChunk(const std::string& Type, const std::string& Data) {
    const std::string Body = Type + Data;
    const auto Crc = crc32(0, reinterpret_cast<const Bytef*>(Body.data()), static_cast<uInt>(Body.size()));
    return Be32(static_cast<std::uint32_t>(Data.size())) + Body + Be32(static_cast<std::uint32_t>(Crc));
}

// A black RGB PNG of Side x Side pixels: a few megabytes that unpack to 3 Side² bytes.
std::string HugeBlackPng(std::uint32_t Side) {
    z_stream Z{};
    if (deflateInit(&Z, 9) != Z_OK) throw std::runtime_error("zlib");
    const std::string Row(1 + 3 * static_cast<std::size_t>(Side), '\0'); // filter byte, then black
    std::string Packed;
    char Out[1 << 16];
    for (std::uint32_t Y = 0; Y <= Side; ++Y) {
        const bool Last = Y == Side;
        Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Row.data()));
        Z.avail_in = Last ? 0 : static_cast<uInt>(Row.size());
        do {
            Z.next_out = reinterpret_cast<Bytef*>(Out);
            Z.avail_out = sizeof Out;
            deflate(&Z, Last ? Z_FINISH : Z_NO_FLUSH);
            Packed.append(Out, sizeof Out - Z.avail_out);
        } while (Z.avail_out == 0);
    }
    deflateEnd(&Z);
    const std::string Header = Be32(Side) + Be32(Side) + std::string("\x08\x02\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", Header) + PngChunk("IDAT", Packed) +
           PngChunk("IEND", "");
}

// A one-slide presentation whose only picture is Png, stored in the package.
std::string PresentationShowing(const std::string& Png) {
    const std::string Content = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2">
 <office:body><office:presentation><draw:page draw:name="One">
  <draw:frame svg:x="0cm" svg:y="0cm" svg:width="28cm" svg:height="21cm">
   <draw:image xlink:href="Pictures/huge.png" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/>
  </draw:frame>
 </draw:page></office:presentation></office:body></office:document-content>
)";
    return PresentationPackage(Content, {{"Pictures/huge.png", Png}});
}

std::size_t AddressSpaceLimitOf(int Pid) {
    std::istringstream Limits(ReadAll("/proc/" + std::to_string(Pid) + "/limits"));
    for (std::string Line; std::getline(Limits, Line);)
        if (Line.starts_with("Max address space")) return std::stoull(Line.substr(26));
    return 0;
}

// The system holds the office to the limit, and a document the office needs more
// for fails without taking the next one down with it: a picture of 8000 x 8000
// pixels takes about 300 MB in the office.
TEST(OfficeLimitsTest, TheSystemHoldsTheOfficeToItsMemoryLimit) {
    const std::string Scratch = FreshFolder("memory");
    const std::string Hungry = Scratch + "hungry.odp";
    WriteAll(Hungry, PresentationShowing(HugeBlackPng(8000)));
    OfficeOptions Options;
    Options.RootFolder = Scratch + "office/";
    Options.MemoryLimitBytes = std::size_t{768} << 20;
    LibreOfficeBridge Bridge(Options);
    EXPECT_EQ(Bridge.OpenPresentation(OfficeFixtures + "slides1.ppt")->SlideCount(), 1);
    EXPECT_EQ(AddressSpaceLimitOf(Bridge.OfficePid()), Options.MemoryLimitBytes);
    try {
        Bridge.OpenPresentation(Hungry)->ExportSlide(1, Scratch + "slide.jpg", 160, 120);
    } catch (const OfficeError& E) {
        const std::string Message = E.what();
        EXPECT_TRUE(Message.starts_with("The office ran out of memory while ")) << Message;
        EXPECT_TRUE(Message.ends_with(" it may take at most 768 MiB (set VELLORA_OFFICE_MEMORY=MiB to allow more)"))
            << Message;
    }
    EXPECT_EQ(Bridge.OpenPresentation(OfficeFixtures + "slides1.ppt")->SlideCount(), 1);
    fs::remove_all(Scratch);
}

TEST(OfficeLimitsTest, TheMemoryLimitFromTheEnvironment) {
    ::unsetenv("VELLORA_OFFICE_MEMORY");
    const std::size_t Default = OfficeMemoryLimit(OfficeOptionsFromEnvironment());
    const std::size_t Physical =
        static_cast<std::size_t>(::sysconf(_SC_PHYS_PAGES)) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    EXPECT_EQ(Default, std::min(Physical / 2, std::size_t{4} << 30));
    ::setenv("VELLORA_OFFICE_MEMORY", "1536", 1);
    EXPECT_EQ(OfficeMemoryLimit(OfficeOptionsFromEnvironment()), std::size_t{1536} << 20);
    for (const char* Bad : {"0", "255", "-1", "1.5", "2G", "1048577", "99999999999999999999"}) {
        ::setenv("VELLORA_OFFICE_MEMORY", Bad, 1);
        try {
            OfficeOptionsFromEnvironment();
            ADD_FAILURE() << Bad;
        } catch (const OfficeError& E) {
            EXPECT_EQ(std::string(E.what()),
                      std::string("VELLORA_OFFICE_MEMORY must be whole MiB from 256 to 1048576, not '") + Bad + "'");
        }
    }
    ::unsetenv("VELLORA_OFFICE_MEMORY");
}

// A temporary folder that fills up while the office works is named as full: before
// the document's copy is made, or after it, while the office exports the pages.
// The disk is a small tmpfs in a mount namespace of this test's own, filled once
// the office runs.
TEST(OfficeLimitsTest, ADiskThatFillsWhileConvertingIsNamed) {
    const std::string Scratch = FreshFolder("filling");
    const std::string Disk = Scratch + "disk";
    fs::create_directories(Disk);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no mount namespace of its own for a small disk here";
    const std::string Document = Scratch + "report.doc";
    fs::copy_file(OfficeFixtures + "word-ten-pages.doc", Document);
    const std::size_t Copy = (fs::file_size(Document) + 4095) / 4096 * 4096;
    struct Case {
        std::size_t Room; // left on the disk once the office runs
        std::string Says;
    };
    const Case Cases[] = {
        {0, "Cannot convert " + Document + ": the disk that holds " + Disk + "/office is full"},
        {Copy, "The office could not finish exporting the pages of " + Document + ": the disk that holds " + Disk +
                   "/office is full"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Room);
        ASSERT_EQ(::mount("tmpfs", Disk.c_str(), "tmpfs", 0, "size=16m"), 0);
        OfficeOptions Options;
        Options.RootFolder = Disk + "/office/";
        {
            LibreOfficeBridge Bridge(Options);
            Bridge.Start();
            const int Fill = ::open((Disk + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
            static char Block[4096];
            while (Fill >= 0 && ::write(Fill, Block, sizeof Block) > 0) {}
            ASSERT_EQ(::ftruncate(Fill, static_cast<off_t>(fs::file_size(Disk + "/filler") - C.Room)), 0);
            ::close(Fill);
            try {
                Bridge.OpenTextDocument(Document);
                ADD_FAILURE() << "converted on a full disk";
            } catch (const OfficeError& E) {
                EXPECT_EQ(std::string(E.what()), C.Says);
            }
        }
        ASSERT_EQ(::umount(Disk.c_str()), 0);
    }
    fs::remove_all(Scratch);
}

} // namespace
} // namespace vellora::test
