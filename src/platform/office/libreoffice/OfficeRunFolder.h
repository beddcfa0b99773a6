// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/office/OfficeBridge.h"

namespace vellora {

// Where the office's runs live: one root per user under the temporary folder, in
// it one private folder per run (profile, temporary files, log, lock), and the
// names of the pipes in /tmp that belong to a run.

// The temporary folder the user gave ($TMPDIR, else /tmp), made absolute, without
// a trailing '/'.
std::string OfficeTempFolderOf(const OfficeOptions& Options);
// The root under which runs with Options keep their private folders, ending with '/'.
std::string OfficeRootOf(const OfficeOptions& Options);
// One sentence for a write that failed with Error while preparing the office's start.
OfficeFolderError OfficeStartFailure(const std::string& TempFolder, int Error);
// file:// URL of an absolute path, every byte outside the unreserved set escaped.
std::string OfficeFileUrl(const std::string& Path);
// The socket in /tmp behind a pipe name (the office keeps its pipes there
// whatever TMPDIR says).
std::string OfficePipePath(const std::string& PipeName);
// The pipe name of the run whose private folder is named Leaf.
std::string OfficePipeNameFor(const std::string& Leaf);
// Where a run notes the office's pipes in /tmp, for its Stop or a later sweep.
std::string OfficePipeRecordIn(const std::string& Folder);
// A name no other run, of this process or another, uses.
std::string UniqueRunLeaf();

} // namespace vellora
