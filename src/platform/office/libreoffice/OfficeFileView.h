// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace vellora {

// What the office may see of the file system: the system's programs, libraries,
// settings and fonts, its own run folder (profile, temporary files and the copies
// of the documents it opens) and a /tmp of its own. Nothing of the user's: a
// document that links a picture, text or template from the user's disk finds
// nothing there. Built inside the office's own mount namespace, then entered
// with chroot.

struct FileViewStep {
    // Bind shows a folder with what is mounted inside it, OwnBind without.
    enum class Kind { Folder, Bind, OwnBind, OptionalBind, Link } What;
    std::string Path;   // inside the new root
    std::string Source; // Bind: the folder shown there; Link: the link's text
};

// Prepared before fork: after fork the child may only make system calls.
struct FileViewPlan {
    std::string Root; // an empty folder in the run folder, where the view is built
    std::vector<FileViewStep> Steps;
};

// The view for an office run from Program whose run folder is RunFolder (ending
// with '/'); the office's /tmp is TmpFolder, a folder in the run folder.
FileViewPlan PlanFileView(const std::string& RunFolder, const std::string& TmpFolder, const std::string& Program);

// In a child that has a mount namespace of its own: builds the view and changes
// its root to it. False when the system refuses a step; the child then still sees
// everything. Async-signal-safe.
bool EnterFileView(const FileViewPlan& Plan) noexcept;

} // namespace vellora
