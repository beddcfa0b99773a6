// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace vellora {

// The settings file of the current user: GetSystemOrAppDirectory() + "dazo.set".
std::string GetSettingsFileName();

// The whole file, or nothing when it does not exist. Throws ESettingsError when it
// exists but cannot be read, and reports it damaged when it is not a regular file
// (a folder, a pipe, a device) or is larger than any settings file we write
// (16 MiB). Never blocks on what it opens.
std::optional<std::string> ReadSettingsFile(const std::string& Path);

// Replaces the file with Bytes in one step: written beside it under another name,
// flushed, then renamed over it, so a failed save leaves the previous settings as
// they were. Creates the folder (private to the user) when missing. Throws
// ESettingsError naming the file and the cause.
void SaveSettingsFile(const std::string& Path, const std::string& Bytes);

} // namespace vellora
