// SPDX-License-Identifier: MIT
#include "stack_room.h"

#include <sys/mman.h>

#include <array>
#include <new>

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kChunk = 16 * kPage;

// Touches every page of each chunk's frame, zeroing it, chunks deep; the read after the call
// keeps each frame apart from the next, where a tail call would reuse it.
[[gnu::noinline]] unsigned TouchChunks(std::size_t chunks)
{
    const std::array<volatile unsigned char, kChunk> chunk{};
    const unsigned deeper = chunks > 1 ? TouchChunks(chunks - 1) : 0;
    return deeper + chunk[0];
}

} // namespace

void MakeStackRoom(std::size_t bytes)
{
    // The address space first, in a mapping given straight back: where it is not there, touching
    // the stack would be the crash itself. The render's other threads start after this.
    void* room =
        mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED) {
        throw std::bad_alloc();
    }
    munmap(room, bytes);
    static_cast<void>(TouchChunks((bytes + kChunk - 1) / kChunk));
}
