// SPDX-License-Identifier: MIT
#include "toolkit/standard_streams.h"

#if defined(_WIN32)

namespace toolkit {

// A Windows program keeps its standard handles apart from the files it opens.
bool OpenClosedStandardStreams() noexcept
{
    return true;
}

} // namespace toolkit

#else

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace toolkit {

bool OpenClosedStandardStreams() noexcept
{
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // open() returns the lowest free descriptor, which is this one: those below it are open.
        const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
        if (opened != descriptor) {
            if (opened != -1) {
                close(opened);
            }
            return false;
        }
    }
    return true;
}

} // namespace toolkit

#endif
