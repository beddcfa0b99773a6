/*
 * Runs a Word conversion in layers: the guard against a running Word, then the input check, then
 * the export by the chosen method. The outer functions return false as soon as a step declines,
 * while the export functions skip both checks and report failure only by exceptions. The context
 * supplies the prompt and the office throughout, and a missing one raises std::invalid_argument at
 * its first use.
 */
#include "convert/WordToPDF.h"

#include <stdexcept>

#include "convert/InputChecks.h"

namespace vellora {

namespace {

IOfficeBridge& OfficeOf(const ConversionContext& Context) {
    if (!Context.Office) throw std::invalid_argument("No office was given for the Word conversion");
    return *Context.Office;
}

IPrompt& PromptOf(const ConversionContext& Context) {
    if (!Context.Prompt) throw std::invalid_argument("No prompt was given for the Word conversion");
    return *Context.Prompt;
}

} // namespace

void ExportWordClipboard(const std::string& Source, const std::string& Target, ConversionContext& Context) {
    TMyWord Word(OfficeOf(Context), Context, false);
    // The document must be open before the export, and the driver lives only for this call, so its
    // destructor closes the document even when the export throws.
    Word.OpenDocument(Source, true);
    Word.AutoLaunch = Context.OpenAfterConversion;
    Word.ExportByClipboard(Target);
}

void ExportWordScreen(const std::string& Source, const std::string& Target, ConversionContext& Context,
                      ScreenSize Screen) {
    TMyWord Word(OfficeOf(Context), Context, true);
    Word.OpenDocument(Source, true);
    Word.AutoLaunch = Context.OpenAfterConversion;
    Word.Screen = Screen;
    Word.ExportByScreen(Target);
}

bool ConvertWordClipboard(const std::string& Source, const std::string& Target, ConversionContext& Context) {
    // Only the prompt is needed up to here; a missing office shows up after the input has passed.
    if (!ValidateWordInput(Source, Target, PromptOf(Context))) return false;
    ExportWordClipboard(Source, Target, Context);
    return true;
}

bool ConvertWordScreen(const std::string& Source, const std::string& Target, ConversionContext& Context,
                       ScreenSize Screen) {
    if (!ValidateWordInput(Source, Target, PromptOf(Context))) return false;
    ExportWordScreen(Source, Target, Context, Screen);
    return true;
}

bool ConvertWord(int WordMethod, const std::string& Source, const std::string& Target, ConversionContext& Context,
                 ScreenSize Screen, const WordProcessOps& Ops) {
    // Comes before the input check, so a user who declines is asked nothing about the files.
    if (!CheckWordNotRunning(PromptOf(Context), Ops)) return false;
    switch (WordMethod) {
    case WordMethodScreen: return ConvertWordScreen(Source, Target, Context, Screen);
    case WordMethodClipboard: return ConvertWordClipboard(Source, Target, Context);
    default: return false;
    }
}

} // namespace vellora
