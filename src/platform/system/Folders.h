// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace vellora {

// The temporary folder: $TMPDIR when set and not empty (made absolute against the
// current folder when it is relative), otherwise "/tmp/"; always ends with '/'.
std::string GetTempDirectory();

// The folder holding the running program, ending with '/'.
std::string GetAppDirectory();

// Where per-user program files such as the settings file live: $XDG_CONFIG_HOME/vellora/
// (default ~/.config/vellora/), ending with '/'. The program's own folder is used
// instead only on the one system the naming rule calls "Windows 7", never here.
std::string GetSystemOrAppDirectory();

// Appends to List the full path of every entry of Folder (and, when Recursive, of its
// subfolders first) whose last four characters equal Ext, compared without regard to
// case; Ext is meant to be four characters such as ".jpg". Entries whose name begins
// with '.' are skipped; links to folders are not descended into. Entries come in
// name order so that callers see the same list on every run.
void FindFilesByExt(const std::string& Folder, std::vector<std::string>& List, const std::string& Ext, bool Recursive);

// Deletes Folder with everything in it. Symbolic links are removed as links: nothing
// they point to is ever touched, and a Folder that is itself a link is only unlinked.
// Returns 0 on success or when Folder does not exist, -1 when something could not be
// removed (what was already removed stays removed). Never throws.
int DeleteFolderTree(const std::string& Folder);

// DeleteFolderTree sparing the files named in Keep (compared as files, not as
// spellings): they, and the folders leading to them, stay. Used where a user's own
// file may lie in a folder that is about to be emptied.
int DeleteFolderTreeExcept(const std::string& Folder, const std::vector<std::string>& Keep);

} // namespace vellora
