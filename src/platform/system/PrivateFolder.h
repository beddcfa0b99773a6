// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vellora {

// Makes sure Folder is a private folder of the current user: creates it with mode
// 0700 when missing (its parent must exist), and throws ESystemError with a
// clear message when it exists but is a symbolic link, not a folder or owned by
// someone else. An existing folder of ours that others may enter is closed to 0700.
// Other users could otherwise plant links or read the intermediate pictures.
void EnsurePrivateFolder(const std::string& Folder);

// The same checks without creating or changing anything: throws when Folder exists
// and is a link, not a folder or someone else's; does nothing when it does not exist.
void CheckPrivateFolder(const std::string& Folder);

} // namespace vellora
