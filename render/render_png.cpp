// SPDX-License-Identifier: MIT
#include "render_png.h"

#include "fractal/extended_precision.h"
#include "parallel/pool.h"
#include "pngfile/band_writer.h"
#include "pngfile/view_chunks.h"
#include "stack_room.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

namespace {

// Rows of differences are long runs of zeros: run-length matches at zlib's fastest level
// compress them to a quarter of the unfiltered rows at the same speed (README, "The picture as
// a file").
constexpr pngfile::Deflate kDeflate{1, pngfile::Strategy::RunLength};

// A band's rows: few enough that the bands in flight cost little memory, enough that zlib's
// output per band is large beside its flush (1177 bands of 17 rows for the 20001-point grid).
constexpr std::size_t kBandBytes = std::size_t{1} << 20U;

// The stack that the render's own thread may need below WritePicturePng: several times the
// deepest that drawing a band (about 70 KiB) and unwinding an exception from it go.
constexpr std::size_t kStackRoom = std::size_t{512} << 10U;

// Bands compressed but not yet written, at most this many per thread: a slow band holds up the
// writing of those after it, never the memory.
constexpr int kBandsInFlightPerThread = 2;

// Memory ran short where the render has nothing left to give up; what() says what it was doing.
// Its words are its own, so that saying so takes no memory: hence no toolkit::Exception, whose
// std::runtime_error copies its message.
class OutOfMemory : public std::exception {
public:
    explicit OutOfMemory(const char* what) noexcept : what_(what) {}
    [[nodiscard]] const char* what() const noexcept override { return what_; }

private:
    const char* what_;
};

// What a thread needs to draw bands.
struct Drawer {
    explicit Drawer(const PictureLayout& layout)
        : rows(layout), compressor(kDeflate), row(rows.PngRowBytes())
    {}

    PictureRows rows;
    pngfile::BandCompressor compressor;
    std::vector<std::uint8_t> row;
};

// The bands of one picture, taken by the threads in order from the top and written in order by
// the thread that started the render. Only that thread writes, as only it takes the signals that
// end the render (see WritePicturePng): the file-size limit's SIGXFSZ, which goes to the thread
// that wrote past it, ends the render as it would have with one thread.
//
// Short of memory (an address-space limit, a container's), the render goes on with less. The
// render's own thread has all it needs to draw a band and write it before any other thread
// starts: its rows, its compressor and its own slot, room for the largest band. Another thread
// that cannot get its memory, or a band's, gives the band back and stops drawing, the bands in
// flight become fewer, and no thread starts drawing any more.
class BandPipeline {
public:
    // Throws std::bad_alloc when there is not the memory for one thread.
    BandPipeline(const PictureLayout& layout, OutputFile& file, int threads)
        : layout_(layout), bandRows_(BandRows(1 + (3 * static_cast<std::size_t>(layout.width)))),
          bands_((layout.height + bandRows_ - 1) / bandRows_),
          slots_(static_cast<std::size_t>(kBandsInFlightPerThread * std::min(threads, bands_))),
          png_(
              layout.width, layout.height, kDeflate,
              [&file](std::span<const std::uint8_t> bytes) { file.Write(bytes); },
              pngfile::ViewChunks({layout.view, layout.clientWidth, layout.clientHeight})),
          first_(std::in_place, layout), window_(static_cast<int>(slots_.size()))
    {
        slots_.front().bytes.reserve(first_->compressor.MostBytes(
            png_.RowBytes() * static_cast<std::size_t>(std::min(bandRows_, layout.height))));
        givenBack_.reserve(slots_.size());
    }

    [[nodiscard]] int Bands() const { return bands_; }

    // One thread's share: bands until none are left or the render has failed. Worker 0, the
    // render's own thread, also writes each band that is next in order, before it takes another.
    void Work(int worker) noexcept
    {
        try {
            // Each thread sets its own x87 precision.
            const fractal::ExtendedPrecision precision;
            std::optional<Drawer> own;
            std::optional<Drawer>& drawer = worker == 0 ? first_ : own;
            std::unique_lock lock(mutex_);
            for (;;) {
                if (failure_) {
                    return;
                }
                Slot* ready = worker == 0 ? ReadySlotOf(written_) : nullptr;
                if (ready != nullptr) {
                    WriteNext(*ready, lock);
                } else if (HasBandFor(worker) && (drawer || !short_)) {
                    if ((!drawer && !StartDrawing(drawer, lock)) ||
                        (drawer && !DrawNext(worker, *drawer, lock))) {
                        ShortOfMemory(worker, drawer);
                    }
                    if (!drawer) {
                        return;
                    }
                } else if (worker == 0
                               ? written_ == bands_
                               : (!drawer && short_) || (next_ == bands_ && givenBack_.empty())) {
                    return;
                } else {
                    changed_.wait(lock);
                }
            }
        } catch (...) {
            const std::scoped_lock lock(mutex_);
            if (!failure_) {
                failure_ = std::current_exception();
            }
            changed_.notify_all();
        }
    }

    // After every thread's Work: the end of the file, or the first failure.
    void Finish()
    {
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        png_.Finish();
    }

private:
    enum class State { Free, Drawing, Ready };

    struct Slot {
        std::vector<std::uint8_t> bytes;
        std::uint32_t adler = 1;
        int rows = 0;
        int band = 0;
        State state = State::Free;
    };

    // The rest with the lock held.

    [[nodiscard]] Slot* ReadySlotOf(int band)
    {
        const auto found = std::find_if(slots_.begin(), slots_.end(), [band](const Slot& slot) {
            return slot.state == State::Ready && slot.band == band;
        });
        return found == slots_.end() ? nullptr : &*found;
    }

    // The free slot that worker draws into: the first is the render's own thread's, and only
    // its.
    [[nodiscard]] Slot* FreeSlotFor(int worker)
    {
        if (worker == 0 && slots_.front().state == State::Free) {
            return &slots_.front();
        }
        const auto found = std::find_if(slots_.begin() + 1, slots_.end(),
                                        [](const Slot& slot) { return slot.state == State::Free; });
        return found == slots_.end() ? nullptr : &*found;
    }

    // A band given back, or a new one while one more may be in flight, and a slot for it.
    [[nodiscard]] bool HasBandFor(int worker)
    {
        const bool band = !givenBack_.empty() || (next_ < bands_ && next_ - written_ < window_);
        return band && FreeSlotFor(worker) != nullptr;
    }

    // Whether the drawer could be made; it is made with the lock released.
    bool StartDrawing(std::optional<Drawer>& drawer, std::unique_lock<std::mutex>& lock)
    {
        ++starting_;
        lock.unlock();
        try {
            drawer.emplace(layout_);
        } catch (const std::bad_alloc&) {
        }
        lock.lock();
        --starting_;
        return drawer.has_value();
    }

    // Draws the next band, the first given back or a new one, with the lock released; whether
    // memory sufficed.
    bool DrawNext(int worker, Drawer& drawer, std::unique_lock<std::mutex>& lock)
    {
        Slot* slot = HasBandFor(worker) ? FreeSlotFor(worker) : nullptr;
        if (slot == nullptr) {
            return true;
        }
        if (givenBack_.empty()) {
            slot->band = next_++;
        } else {
            const auto first = std::min_element(givenBack_.begin(), givenBack_.end());
            slot->band = *first;
            givenBack_.erase(first);
        }
        slot->state = State::Drawing;
        lock.unlock();
        bool drawn = true;
        try {
            Draw(*slot, drawer);
        } catch (const std::bad_alloc&) {
            drawn = false;
        }
        lock.lock();
        slot->state = drawn ? State::Ready : State::Free;
        if (!drawn) {
            givenBack_.push_back(slot->band); // within its capacity: one for each slot
            if (slot != &slots_.front()) {
                std::vector<std::uint8_t>().swap(slot->bytes);
            }
        }
        changed_.notify_all();
        return drawn;
    }

    // Writes the band that is next in order with the lock released.
    void WriteNext(Slot& slot, std::unique_lock<std::mutex>& lock)
    {
        lock.unlock();
        png_.Write(slot.bytes, slot.adler, slot.rows);
        lock.lock();
        slot.state = State::Free;
        ++written_;
        changed_.notify_all();
    }

    // Worker could not make its drawer, or draw its band: the bands in flight become fewer and
    // the buffers of free slots are freed for the threads that go on. Another thread draws no
    // more; the render's own goes on, and fails the render when nothing is left to give up.
    void ShortOfMemory(int worker, std::optional<Drawer>& drawer)
    {
        short_ = true;
        window_ = std::max(1, window_ - kBandsInFlightPerThread);
        for (Slot& slot : slots_) {
            if (slot.state == State::Free && &slot != &slots_.front()) {
                std::vector<std::uint8_t>().swap(slot.bytes);
            }
        }
        changed_.notify_all();
        if (worker != 0) {
            drawer.reset();
            return;
        }
        const bool alone =
            starting_ == 0 && std::none_of(slots_.begin(), slots_.end(), [](const Slot& slot) {
                return slot.state == State::Drawing;
            });
        if (!alone || ReadySlotOf(written_) != nullptr) {
            return;
        }
        // Alone, the bands drawn ahead are given back, to be drawn again in turn into the first
        // slot, which needs no memory.
        bool gaveBack = false;
        for (Slot& slot : slots_) {
            if (slot.state == State::Ready) {
                slot.state = State::Free;
                givenBack_.push_back(slot.band);
                if (&slot != &slots_.front()) {
                    std::vector<std::uint8_t>().swap(slot.bytes);
                }
                gaveBack = true;
            }
        }
        if (!gaveBack) {
            throw OutOfMemory("out of memory for the drawing of the picture, on one thread");
        }
    }

    void Draw(Slot& slot, Drawer& drawer) const
    {
        const int first = slot.band * bandRows_;
        slot.rows = std::min(bandRows_, layout_.height - first);
        drawer.compressor.Start(slot.bytes);
        for (int y = first; y < first + slot.rows; ++y) {
            drawer.rows.PngRow(y, drawer.row);
            drawer.compressor.Add(drawer.row);
        }
        slot.adler = drawer.compressor.End(slot.band == bands_ - 1);
    }

    const PictureLayout layout_;
    const int bandRows_;
    const int bands_;
    std::vector<Slot> slots_;
    pngfile::BandWriter png_;
    std::optional<Drawer> first_; // the render's own thread's, made first

    std::mutex mutex_;
    std::condition_variable changed_; // a band drawn or written, or a failure
    int window_;                      // the bands that may be in flight, taken and not written
    int next_ = 0;                    // the next new band to take
    int written_ = 0;                 // the bands written
    std::vector<int> givenBack_;      // bands taken and given back, to be drawn again
    int starting_ = 0;                // the threads making their drawer
    bool short_ = false;              // memory has run short: no thread starts drawing
    std::exception_ptr failure_;
};

} // namespace

int BandRows(std::size_t rowBytes)
{
    return static_cast<int>(
        std::max<std::size_t>(kBandBytes / std::max<std::size_t>(rowBytes, 1), 1));
}

void WritePicturePng(const PictureLayout& layout, OutputFile& file, int threads)
{
    // Before the pool, whose threads' stacks take address space of their own.
    std::optional<BandPipeline> pipeline;
    try {
        MakeStackRoom(kStackRoom);
        pipeline.emplace(layout, file, std::max(threads, 1));
    } catch (const std::bad_alloc&) {
        throw OutOfMemory("out of memory for the drawing of the picture, even on one thread");
    }
    const int count = std::clamp(threads, 1, pipeline->Bands());
    auto work = [&pipeline](int worker) { pipeline->Work(worker); };
    parallel::Pool* pool = nullptr;
    std::optional<parallel::Pool> own;
    if (count > 1) {
        // The pool's workers hold the signals that end the render, whenever they were made, so
        // those come to this thread alone, which holds them itself while the file takes its
        // name: a handler on another thread could run between the two steps that SignalsHeld
        // keeps together.
        try {
            pool = &parallel::Pool::Process();
            // More than the CPUs the process may use, as asked; not a pool that came out smaller,
            // short of memory or of threads, made again.
            if (count > pool->Threads() && count > parallel::UsableCpus()) {
                pool = &own.emplace(count - 1);
            }
        } catch (const std::bad_alloc&) {
            pool = nullptr; // this thread alone
        }
    }
    if (pool == nullptr) {
        pipeline->Work(0);
    } else {
        pool->Run(count, work);
    }
    pipeline->Finish();
    file.Commit();
}
