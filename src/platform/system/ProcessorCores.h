// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vellora {

// The cores this process may run on (its affinity, so a run under taskset counts
// only the cores it was given); at least 1.
int UsableCores();

} // namespace vellora
