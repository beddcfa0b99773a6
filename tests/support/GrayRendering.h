// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A page of a PDF rendered in grey by a real reader (poppler's pdftoppm), for tests
// that look at where ink lands.

#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "support/PdfTestSupport.h"

namespace vellora::test {

// A grey rendering of one page; a pixel below mid-grey counts as ink.
struct Gray {
    int Width = 0, Height = 0;
    std::string Pixels;
    bool Dark(int X, int Y) const { return static_cast<unsigned char>(Pixels[Y * Width + X]) < 128; }
    // Share of dark pixels in [X0, X1) x [Y0, Y1).
    double Ink(int X0, int Y0, int X1, int Y1) const {
        int Inked = 0, All = 0;
        for (int Y = Y0; Y < Y1; ++Y)
            for (int X = X0; X < X1; ++X, ++All) Inked += Dark(X, Y);
        return All ? static_cast<double>(Inked) / All : 0;
    }
};

// Page (1-based) of Pdf at Resolution pixels per inch; empty when it cannot be rendered.
inline Gray RenderPage(const TempDir& Dir, const std::string& Pdf, int Page, int Resolution = 72) {
    const std::string Prefix = Dir.File("render");
    EXPECT_EQ(RunProgram({"pdftoppm", "-gray", "-r", std::to_string(Resolution), "-f", std::to_string(Page), "-l",
                          std::to_string(Page), "-singlefile", Pdf, Prefix}),
              0);
    const std::string Bytes = ReadFile(Prefix + ".pgm");
    std::smatch M;
    static const std::regex Header("^P5\\s+(\\d+)\\s+(\\d+)\\s+255\\s");
    Gray G;
    if (!std::regex_search(Bytes, M, Header)) return G;
    G.Width = std::stoi(M[1]);
    G.Height = std::stoi(M[2]);
    G.Pixels = Bytes.substr(static_cast<std::size_t>(M.length(0)));
    EXPECT_EQ(G.Pixels.size(), static_cast<std::size_t>(G.Width) * G.Height);
    return G;
}

} // namespace vellora::test
