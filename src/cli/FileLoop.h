// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <string>

#include "cli/BatchPool.h"
#include "cli/FileCommand.h"

namespace vellora::cli {

// SOURCE with its extension changed to ".pdf" (appended when it has none), as the
// window proposes.
std::string DefaultTarget(const std::string& Source);

// Converts every source of Options with Command's conversion job, each to its own
// target, up to Options.Jobs at once (DefaultJobs without it), and prints what
// became of each in the order of the sources, then a summary of each outcome's count
// when there were several. Each file's error goes to Err as the job's message and the loop goes
// on; control characters in names and messages are escaped (TerminalText.h). A
// source whose target an earlier source of the batch made is refused and counted as
// failed. With SkipUpToDate a source whose PDF is newer (UpToDate.h) is left and
// counted as skipped; with Report each source's outcome is added to that file as it
// is known (BatchReport.h), and a report that cannot be opened ends the run before
// any work. Context's progress display and office are the run's own unless given; a
// given office converts one file at a time. MakeOffice makes each worker's office
// (empty: the real one). Returns 0 when every file was converted or up to date, 1
// otherwise.
int ConvertFiles(const FileCommand& Command, const CommonOptions& Options, ConversionContext Context, std::ostream& Out,
                 std::ostream& Err, OfficeMaker MakeOffice = {});

} // namespace vellora::cli
