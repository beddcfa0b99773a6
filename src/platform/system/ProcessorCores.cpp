// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/ProcessorCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace vellora {

// Counts the processors in this process's scheduler affinity mask, or the machine's hardware
// threads when that call fails.
int UsableCores() {
    cpu_set_t Set;
    CPU_ZERO(&Set);
    if (sched_getaffinity(0, sizeof Set, &Set) == 0) return std::max(CPU_COUNT(&Set), 1);
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

} // namespace vellora
