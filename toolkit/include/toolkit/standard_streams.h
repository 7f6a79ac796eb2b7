// SPDX-License-Identifier: MIT
// Standard input, output and error as descriptors 0, 1 and 2, whatever the program was started
// with: a closed one would be taken by the next file or connection the program opens (the X
// connection, say), and every message written to it would land there.
#pragma once

namespace toolkit {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Call it first, before anything
// opens a file. Returns false if one stays closed (no /dev/null); nothing else is changed.
bool OpenClosedStandardStreams() noexcept;

} // namespace toolkit
