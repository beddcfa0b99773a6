// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vellora {

// Writes the settings a new private office profile starts with into UserFolder
// (profile/user/): the installed office's version, so every start skips the
// graphics self-tests an unknown profile runs, and, when Offline, the settings
// that keep the office from fetching anything by URL while it reads a document:
// every protocol goes to a proxy on a port where nothing listens (the office then
// refuses the fetch before opening any socket), and pictures linked from outside
// a trusted location are not loaded. Returns 0, or the errno of the failed write.
int SeedProfile(const std::string& UserFolder, bool Offline);

} // namespace vellora
