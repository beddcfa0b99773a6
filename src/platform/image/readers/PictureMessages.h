// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace vellora {

// Limits that keep a conversion within a few hundred megabytes whatever the file
// claims. Pictures read row by row may be large; formats whose library decodes the
// whole picture at once (and progressive JPEGs, whose coefficients libjpeg keeps)
// must fit their working memory into MaxWholePictureBytes.
constexpr std::uint64_t MaxPixels = 1ULL << 30;
constexpr int MaxSide = 1 << 20;
constexpr std::uint64_t MaxWholePictureBytes = 160ULL << 20;

// The user's file name in quotes, as every message names it.
std::string Quoted(const std::string& Path);

// The failures every reader shares, each raised as one sentence naming the file.
[[noreturn]] void FailCutShort(const std::string& Path);
[[noreturn]] void FailDamaged(const std::string& Path, const std::string& Kind);
[[noreturn]] void FailTooLarge(const std::string& Path, std::uint64_t Width, std::uint64_t Height);
[[noreturn]] void FailTooLargeFile(const std::string& Path);
[[noreturn]] void FailUnsupported(const std::string& Path, const std::string& What);

// Raises FailTooLarge for a size no picture should have: a side of 0 or above
// MaxSide, or more than MaxPixels in all.
void CheckPictureSize(const std::string& Path, std::uint64_t Width, std::uint64_t Height);

// Raises FailTooLarge when a picture decoded whole, at BytesPerPixel, would not fit
// into MaxWholePictureBytes.
void CheckWholePicture(const std::string& Path, std::uint64_t Width, std::uint64_t Height, double BytesPerPixel);

} // namespace vellora
