// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vellora {

// The per-user working folder for intermediate pictures: the temporary folder
// followed by "Paltrigo-" and the user's numeric id, ending with '/'. The id keeps
// users apart in a shared /tmp; the folder is created private (0700) when used.
std::string DefaultWorkFolder();

class InterruptCleanup;
class WorkFolderLock;

// The working folder for the length of one conversion. On entry: waits for other
// conversions sharing the folder (a lock file beside it), refuses a folder that is a
// link or someone else's, empties it and creates it afresh as a private (0700)
// folder. On leaving, whichever way: empties it again. The files named in Keep (the
// sources) are spared when the folder is emptied, so a picture that lies in the
// working folder survives. An interruption (Ctrl-C) empties it too. OnWait, when
// given, is called before waiting for another conversion to finish with the folder.
// Drivers only ever write into a folder made so.
class WorkFolderScope {
public:
    WorkFolderScope(std::string WorkFolder, std::vector<std::string> Keep, const std::function<void()>& OnWait = {});
    ~WorkFolderScope();
    WorkFolderScope(const WorkFolderScope&) = delete;
    WorkFolderScope& operator=(const WorkFolderScope&) = delete;

private:
    std::string Folder_;
    std::vector<std::string> Keep_;
    std::unique_ptr<WorkFolderLock> Lock_;
    std::unique_ptr<InterruptCleanup> Cleanup_;
};

} // namespace vellora
