// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/OfficeProcess.h"

#include "platform/office/libreoffice/OfficePipes.h"
#include "platform/office/libreoffice/OfficeProcessProbes.h"
#include "platform/office/libreoffice/OfficeRunFolder.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>

namespace vellora {
namespace fs = std::filesystem;

void OfficeProcess::CleanUpOnInterrupt() {
    // The office is stopped before any file is removed, so it cannot write again into
    // a folder already emptied; then its own folder and pipes go.
    StopOnInterrupt_ = std::make_unique<InterruptCleanup>(
        [Group = Pid()] {
            if (Group <= 0) return;
            ::kill(-Group, SIGKILL);
            WaitUntilEnded(Group);
        },
        InterruptCleanup::Stage::StopProcesses);
    RemoveOnInterrupt_ = std::make_unique<InterruptCleanup>(
        [Folder = Folder_, Pipe = OfficePipePath(PipeName_), Root = Options_.RootFolder] {
            std::error_code Ec;
            fs::remove(Pipe, Ec);
            RemoveRecordedPipes(OfficePipeRecordIn(Folder));
            // The converting thread may still remove a file of it, which stops one
            // remove_all half way.
            for (int Attempt = 0; Attempt < 5 && fs::exists(Folder, Ec); ++Attempt) fs::remove_all(Folder, Ec);
            // The root too, unless another run still uses it.
            ::rmdir(Root.c_str());
        });
}

} // namespace vellora
