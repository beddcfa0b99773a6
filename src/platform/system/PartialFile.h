// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace vellora {

// A file written beside its target under a hidden temporary name,
// ".NAME.XXXXXX.part", and put in place only once complete. While its writer lives
// the file holds an exclusive lock, so a later run can tell a partial file that a
// killed run left (unlocked) from one still being written.

// The pattern of the temporary names beside Target, "XXXXXX" standing for the
// random part. NAME is Target's file name, cut at a character boundary where the
// whole would exceed NameMax bytes: the temporary name is shortened, never the target.
std::string PartialNamePattern(const std::string& Target, std::size_t NameMax);

// Whether Entry (a bare file name) is one of the temporary names of Target's
// pattern.
bool IsPartialNameOf(const std::string& Entry, const std::string& Target, std::size_t NameMax);

struct PartialFile {
    int Fd = -1; // open for writing, locked; -1 with errno set when creation failed
    std::string Name;
};

// Creates a new temporary file beside Target (exclusively, never through a link,
// mode 0600) and locks it for as long as the descriptor stays open.
PartialFile CreatePartialFile(const std::string& Target);

// Removes the temporary files of Target's naming that are provably left behind:
// regular files owned by this user, with one link, not locked by a living writer
// and unchanged for at least MinimumAge. Anything else is left alone. Returns how
// many were removed.
int SweepStalePartialFiles(const std::string& Target, std::chrono::seconds MinimumAge = std::chrono::seconds(10));

// The identity of what a name itself is (a link is not followed), to tell later
// whether the same file is still there. Its change time is part of it: a file made
// after another was removed may get the removed one's inode number.
struct FileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    mode_t Type = 0;
    long ChangedSeconds = 0;
    long ChangedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOfName(const std::string& Path);

// Puts From at To only when nothing (not even a dangling link) is at To, in one
// step: renameat2 with RENAME_NOREPLACE, or link and unlink where the filesystem
// lacks it (and where it has neither, a rename after looking that To is free).
// Returns 0, or the errno (EEXIST when something is at To).
int MoveIntoPlaceNoReplace(const std::string& From, const std::string& To);

// The fallback of MoveIntoPlaceNoReplace on its own, so it can be tried where
// renameat2 works.
int MoveIntoPlaceByLink(const std::string& From, const std::string& To);

} // namespace vellora
