// SPDX-License-Identifier: GPL-3.0-or-later
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

#include "pdf/DeflateStream.h"

using namespace vellora;

namespace {

// Unpacks a whole zlib stream in one call. The 16 spare bytes leave room for a stream that holds
// slightly more than expected, so the surplus shows up as a content mismatch in the caller. They
// also keep the buffer non-empty when ExpectedSize is 0.
std::string Inflate(const std::string& Packed, std::size_t ExpectedSize) {
    std::string Out(ExpectedSize + 16, '\0');
    uLongf OutSize = Out.size();
    const int Rc = uncompress(reinterpret_cast<Bytef*>(Out.data()), &OutSize,
                              reinterpret_cast<const Bytef*>(Packed.data()), Packed.size());
    EXPECT_EQ(Rc, Z_OK);
    Out.resize(OutSize);
    return Out;
}

// A linear congruential generator with a fixed seed, so each run gets the same text. Only the
// letters a to g occur, which lets a Huffman coder pack the text to well under half its size.
std::string Sample(std::size_t Size) {
    std::string S(Size, ' ');
    std::uint32_t X = 12345;
    for (auto& Ch : S) {
        X = X * 1103515245 + 12345;
        Ch = static_cast<char>('a' + (X >> 16) % 7);
    }
    return S;
}

} // namespace

TEST(CompressionStream, EveryLevelRoundTripsPastTheBufferSize) {
    // Past 64 KB of output so full buffers are written while data still comes in.
    const std::string Data = Sample(300000);
    for (TCompressionLevel Level : {clNone, clFastest, clDefault, clMax}) {
        std::ostringstream Dest;
        Dest << "head";
        {
            // The inner block ends before Dest is read, because the destructor writes out what is
            // still buffered and closes the zlib stream.
            TCompressionStream Z(Level, Dest);
            for (std::size_t I = 0; I < Data.size(); I += 1000) EXPECT_EQ(Z.Write(Data.data() + I, 1000), 1000u);
            // A seek by 0 from the current position only reports the position, counted in
            // uncompressed bytes: 300 writes of 1000.
            EXPECT_EQ(Z.Seek(0, std::ios_base::cur), 300000);
        }
        const std::string Out = Dest.str();
        ASSERT_EQ(Out.substr(0, 4), "head");
        EXPECT_EQ(Inflate(Out.substr(4), Data.size()), Data) << "level " << int(Level);
    }
}

TEST(CompressionStream, LevelsDiffer) {
    const std::string Data = Sample(20000);
    auto Pack = [&](TCompressionLevel Level) {
        std::ostringstream Dest;
        TCompressionStream Z(Level, Dest);
        Z.Write(Data.data(), Data.size());
        // Z is still alive when the return value is built, so the stream has to be finished by
        // hand here.
        Z.Finish();
        return Dest.str();
    };
    EXPECT_GT(Pack(clNone).size(), Data.size());
    EXPECT_LT(Pack(clMax).size(), Data.size() / 2);
    EXPECT_EQ(Pack(clMax).substr(0, 2), "\x78\xDA");
    EXPECT_EQ(Pack(clDefault).substr(0, 2), "\x78\x9C");
}

TEST(CompressionStream, EmptyInputIsAValidStream) {
    std::ostringstream Dest;
    // The temporary dies at the semicolon, so a complete stream must come from construction and
    // destruction alone.
    TCompressionStream(clDefault, Dest);
    EXPECT_EQ(Inflate(Dest.str(), 0), "");
}

TEST(CompressionStream, RefusesReadingAndRealSeeks) {
    std::ostringstream Dest;
    TCompressionStream Z(clDefault, Dest);
    char Buf[4];
    const struct {
        std::int64_t Offset;
        std::ios_base::seekdir Origin;
    } BadSeeks[] = {{1, std::ios_base::cur}, {0, std::ios_base::beg}, {0, std::ios_base::end}};
    for (const auto& S : BadSeeks) {
        try {
            Z.Seek(S.Offset, S.Origin);
            ADD_FAILURE() << "seek accepted";
        } catch (const ECompressionError& E) {
            EXPECT_STREQ(E.what(), "Invalid stream operation");
        }
    }
    try {
        Z.Read(Buf, sizeof Buf);
        ADD_FAILURE() << "read accepted";
    } catch (const EZlibError& E) {
        EXPECT_STREQ(E.what(), "Invalid stream operation");
    }
}

TEST(CompressionStream, WritesWhereItLeftOffWhenTheDestinationWasMoved) {
    const std::string Data = Sample(100000);
    std::ostringstream Dest;
    Dest << "head";
    {
        // Stored data keeps its size, so output goes on after the seek. Writing at the moved
        // position would overwrite "head".
        TCompressionStream Z(clNone, Dest);
        Z.Write(Data.data(), 50000);
        Dest.seekp(0); // someone else moves the destination meanwhile
        Z.Write(Data.data() + 50000, 50000);
    }
    const std::string Out = Dest.str();
    ASSERT_EQ(Out.substr(0, 4), "head");
    EXPECT_EQ(Inflate(Out.substr(4), Data.size()), Data);
}
