// SPDX-License-Identifier: MIT
// Room on the main thread's stack, had while there is address space for it.
#pragma once

#include <cstddef>

// Makes the stack below the caller's frame reach at least bytes deeper; throws std::bad_alloc
// where the address space has no room for it. The main thread's stack grows as it is used, and a
// growth that no longer fits an address-space limit is a SIGSEGV, not an error: once other threads
// take the rest, the render's own thread must not need new stack.
void MakeStackRoom(std::size_t bytes);
