// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <future>
#include <vector>

#include <sal/types.h>

namespace vellora {

// Calls Do(Index) for every Index from First to End - 1, on several strands at once,
// each index on one strand. A call to the office waits mostly on the way there and
// back rather than on the office's work, which it does one call at a time: several
// strands keep it busy. Rethrows the first strand's failure once all have ended.
template <class F>
void InStrands(sal_Int32 First, sal_Int32 End, F&& Do) {
    constexpr sal_Int32 Strands = 8;
    std::vector<std::future<void>> Running;
    for (sal_Int32 Strand = 0; Strand < Strands && First + Strand < End; ++Strand)
        Running.push_back(std::async(std::launch::async, [&, Strand] {
            for (sal_Int32 Index = First + Strand; Index < End; Index += Strands) Do(Index);
        }));
    for (std::future<void>& Strand : Running) Strand.wait();
    for (std::future<void>& Strand : Running) Strand.get();
}

} // namespace vellora
