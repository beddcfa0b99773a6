// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vellora::test {

// Puts a stand-in xdg-open, running Script (a shell script's body), first on PATH
// for the object's lifetime, so that opening the finished PDF stays inside the test.
class StandInXdgOpen {
public:
    StandInXdgOpen(const std::filesystem::path& Folder, const std::string& Script) : OldPath_(std::getenv("PATH")) {
        std::filesystem::create_directories(Folder);
        std::ofstream(Folder / "xdg-open") << "#!/bin/sh\n" << Script << "\n";
        std::filesystem::permissions(Folder / "xdg-open", std::filesystem::perms::owner_all);
        ::setenv("PATH", (Folder.string() + ":" + OldPath_).c_str(), 1);
    }
    ~StandInXdgOpen() { ::setenv("PATH", OldPath_.c_str(), 1); }
    StandInXdgOpen(const StandInXdgOpen&) = delete;
    StandInXdgOpen& operator=(const StandInXdgOpen&) = delete;

private:
    std::string OldPath_;
};

} // namespace vellora::test
