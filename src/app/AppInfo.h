// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vellora {

// The application's title: the caption of its error boxes too.
inline constexpr char ApplicationTitle[] = "Vellora Converter";
// The window title before the short version ("Vellora Converter  V2.0" + "2.0").
inline constexpr char MainWindowTitle[] = "Vellora Converter  V2.0";
// What the status bar's first panel reads.
inline constexpr char StatusBarText[] = "Vellora Converter V2.0(Build 110310)";

// The product's web pages.
inline constexpr char HomePage[] = "https://vellora.example";
inline constexpr char HelpPage[] = "https://vellora.example/help";

} // namespace vellora
