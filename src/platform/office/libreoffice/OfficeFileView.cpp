// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/OfficeFileView.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace vellora {
namespace fs = std::filesystem;

namespace {

// Every folder from the root down to Path (absolute), each made in the view.
void AddFolders(FileViewPlan& Plan, const fs::path& Path) {
    // Parents come first because mkdir makes one level at a time: "/usr/lib" gives steps for /usr,
    // then /usr/lib. Folders planned twice do no harm, since EnterFileView accepts EEXIST.
    fs::path Built = "/";
    for (const auto& Part : Path.relative_path()) {
        if (Part.empty()) continue;
        Built /= Part;
        Plan.Steps.push_back({FileViewStep::Kind::Folder, Plan.Root + Built.string(), {}});
    }
}

// A mount needs its target to exist, so the folder steps go in before the mount itself. Without a
// Source the folder shows its namesake outside the view.
void AddBind(FileViewPlan& Plan, const std::string& Folder, FileViewStep::Kind Kind, const std::string& Source = {}) {
    AddFolders(Plan, Folder);
    Plan.Steps.push_back({Kind, Plan.Root + Folder, Source.empty() ? Folder : Source});
}

} // namespace

FileViewPlan PlanFileView(const std::string& RunFolder, const std::string& TmpFolder, const std::string& Program) {
    FileViewPlan Plan;
    // No slash at the end: the paths appended to it bring their own leading one.
    Plan.Root = RunFolder + "view";
    std::error_code Ec;
    // What the office must read to run; a merged /usr's links stay links.
    for (const char* Folder : {"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/etc", "/opt"}) {
        // Does not follow links, so a /bin that points to usr/bin is seen as a link and not as a
        // folder.
        const auto Status = fs::symlink_status(Folder, Ec);
        if (Ec || !fs::exists(Status)) continue;
        if (fs::is_symlink(Status)) {
            // The link's text is kept as it stands and resolves inside the view after chroot.
            const auto Target = fs::read_symlink(Folder, Ec);
            if (!Ec) Plan.Steps.push_back({FileViewStep::Kind::Link, Plan.Root + Folder, Target.string()});
        } else if (fs::is_directory(Status)) {
            AddBind(Plan, Folder, FileViewStep::Kind::Bind);
        }
    }
    for (const char* Folder : {"/dev", "/proc"}) AddBind(Plan, Folder, FileViewStep::Kind::Bind);
    // EnterFileView goes on when one of these cannot be mounted.
    for (const char* Folder : {"/sys", "/var/cache/fontconfig"})
        if (fs::is_directory(Folder, Ec)) AddBind(Plan, Folder, FileViewStep::Kind::OptionalBind);
    // Its /tmp before what lies inside the real one: the run folder, a program.
    AddBind(Plan, "/tmp", FileViewStep::Kind::OwnBind, TmpFolder);
    // A program kept elsewhere (a test's stand-in) needs its own folder.
    const fs::path ProgramFolder = fs::weakly_canonical(Program, Ec).parent_path();
    bool Covered = false;
    for (const char* Folder : {"/usr/", "/opt/"}) Covered = Covered || ProgramFolder.string().starts_with(Folder);
    // A program directly in "/" is left out, since binding its folder would show the whole file
    // system.
    if (!Ec && !Covered && ProgramFolder.is_absolute() && ProgramFolder != "/")
        AddBind(Plan, ProgramFolder, FileViewStep::Kind::Bind);
    std::string Run = RunFolder;
    while (Run.size() > 1 && Run.back() == '/') Run.pop_back();
    // Last, because a run folder under /tmp would be hidden by a /tmp mounted after it. Not
    // recursive, because the view is itself mounted inside the run folder and would be carried
    // along.
    AddBind(Plan, Run, FileViewStep::Kind::OwnBind);
    return Plan;
}

bool EnterFileView(const FileViewPlan& Plan) noexcept {
    // Nothing mounted here may show outside.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    // The mount points are made in this tmpfs, so they take no room on the disk and go away with
    // the mount namespace.
    if (::mount("tmpfs", Plan.Root.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0) return false;
    // The order of the plan matters: later steps build on folders and mounts made by earlier ones.
    for (const FileViewStep& Step : Plan.Steps) {
        switch (Step.What) {
        case FileViewStep::Kind::Folder:
            if (::mkdir(Step.Path.c_str(), 0755) != 0 && errno != EEXIST) return false;
            break;
        case FileViewStep::Kind::Link:
            if (::symlink(Step.Source.c_str(), Step.Path.c_str()) != 0) return false;
            break;
        case FileViewStep::Kind::OwnBind:
            if (::mount(Step.Source.c_str(), Step.Path.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
            break;
        case FileViewStep::Kind::Bind:
        case FileViewStep::Kind::OptionalBind:
            if (::mount(Step.Source.c_str(), Step.Path.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0 &&
                Step.What == FileViewStep::Kind::Bind)
                return false;
            break;
        }
    }
    // chroot leaves the working directory where it was, outside the new root, until chdir moves
    // it.
    return ::chroot(Plan.Root.c_str()) == 0 && ::chdir("/") == 0;
}

} // namespace vellora
