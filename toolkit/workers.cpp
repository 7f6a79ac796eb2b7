// SPDX-License-Identifier: MIT
#include "toolkit/workers.h"

#include "parallel/pool.h"

namespace toolkit {

// The bands run on the process-wide pool, so rows must tolerate calls from several threads at
// once.
void ForEachRowBand(int begin, int end, int bandRows,
                    const std::function<void(int first, int last)>& rows)
{
    parallel::ForEachBand(parallel::Pool::Process(), begin, end, bandRows, rows);
}

} // namespace toolkit
