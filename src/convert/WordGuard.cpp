// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/WordGuard.h"

#include "platform/system/Processes.h"

namespace vellora {

namespace {

constexpr char WordProcess[] = "winword.exe";
constexpr char SaveAndCloseNotice[] = "Word Has been in operation, please Save yourself files, shut down word";
constexpr char EndWordQuestion[] = "Word has been in operation, whether to need to program management closed word";

} // namespace

WordProcessOps SystemWordProcessOps() {
    return {IsProcessRunning, KillProcessByName};
}

bool CheckWordNotRunning(IPrompt& Prompt, const WordProcessOps& Ops) {
    if (Ops.IsRunning(WordProcess)) Prompt.ShowInformation(SaveAndCloseNotice);
    // The process is looked up afresh because the user may have closed it while the notice was up;
    // in that case no question follows.
    if (!Ops.IsRunning(WordProcess)) return true;
    // Declining leaves the process untouched, and false tells the caller to stop before converting
    // anything.
    if (!Prompt.ConfirmBox(EndWordQuestion, EndWordQuestion)) return false;
    Ops.Kill(WordProcess);
    return true;
}

} // namespace vellora
