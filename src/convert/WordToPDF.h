#pragma once

#include <string>

#include "convert/ConversionContext.h"
#include "convert/WordDriver.h"
#include "convert/WordGuard.h"

namespace vellora {

// The Word conversion methods, numbered as the window's setting stores them.
enum WordMethodKind : int { WordMethodScreen = 0, WordMethodClipboard = 1 };

// The Word page's Convert: the running-Word guard, then the method's conversion.
// Returns false when nothing was converted because the user declined a question;
// any other method number converts nothing either. Context.Prompt and
// Context.Office must be set. Ops finds and ends Word (tests pass stand-ins).
bool ConvertWord(int WordMethod, const std::string& Source, const std::string& Target, ConversionContext& Context,
                 ScreenSize Screen = {}, const WordProcessOps& Ops = SystemWordProcessOps());

// The input check, then the method. Return as ConvertWord.
bool ConvertWordClipboard(const std::string& Source, const std::string& Target, ConversionContext& Context);
bool ConvertWordScreen(const std::string& Source, const std::string& Target, ConversionContext& Context,
                       ScreenSize Screen = {});

// The methods alone, for callers that ran the input check already. The clipboard
// method opens the PDF afterwards when Context.OpenAfterConversion is set; so does
// the screen method, which the window never offers.
void ExportWordClipboard(const std::string& Source, const std::string& Target, ConversionContext& Context);
void ExportWordScreen(const std::string& Source, const std::string& Target, ConversionContext& Context,
                      ScreenSize Screen = {});

} // namespace vellora
