// SPDX-License-Identifier: MIT
// The process's workers, for a back end's copy of a large part of the surface to its window: a
// back end hands out rows and knows nothing of threads.
#pragma once

#include <functional>

namespace toolkit {

// rows(first, last) for each band of bandRows rows of [begin, end), rows first to last - 1, on
// the calling thread and the process's workers at once; returns once every band is done. The
// workers are awake after a press's drawing, and a picture's copy goes faster shared out.
void ForEachRowBand(int begin, int end, int bandRows,
                    const std::function<void(int first, int last)>& rows);

} // namespace toolkit
