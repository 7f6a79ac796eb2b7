// SPDX-License-Identifier: MIT
#include "render_png.h"

#include "fractal/extended_precision.h"
#include "parallel/pool.h"
#include "pngfile/band_writer.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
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

// Bands compressed but not yet written, at most this many per thread: a slow band holds up the
// writing of those after it, never the memory.
constexpr int kBandsInFlightPerThread = 2;

// The bands of one picture, taken by the threads in order from the top and written in order by
// the thread that started the render. Only that thread writes, as only it takes the signals that
// end the render (see WritePicturePng): the file-size limit's SIGXFSZ, which goes to the thread
// that wrote past it, ends the render as it would have with one thread.
class BandPipeline {
public:
    BandPipeline(const PictureLayout& layout, OutputFile& file, int threads)
        : layout_(layout), bandRows_(BandRows(1 + (3 * static_cast<std::size_t>(layout.width)))),
          bands_((layout.height + bandRows_ - 1) / bandRows_),
          slots_(static_cast<std::size_t>(kBandsInFlightPerThread * std::min(threads, bands_))),
          png_(layout.width, layout.height, kDeflate,
               [&file](std::span<const std::uint8_t> bytes) { file.Write(bytes); })
    {}

    [[nodiscard]] int Bands() const { return bands_; }

    // One thread's share: bands until none are left or one has failed. Worker 0, the render's
    // own thread, also writes each band that is next in order, before it takes another.
    void Work(int worker) noexcept
    {
        try {
            // Each thread sets its own x87 precision.
            const fractal::ExtendedPrecision precision;
            PictureRows rows(layout_);
            pngfile::BandCompressor compressor(kDeflate);
            std::vector<std::uint8_t> row(rows.PngRowBytes());
            std::unique_lock lock(mutex_);
            for (;;) {
                if (failure_) {
                    return;
                }
                if (worker == 0 && written_ < bands_ && SlotOf(written_).ready) {
                    Slot& next = SlotOf(written_);
                    lock.unlock();
                    png_.Write(next.bytes, next.adler, next.rows);
                    lock.lock();
                    next.ready = false;
                    ++written_;
                    changed_.notify_all();
                } else if (next_ < bands_ && next_ < written_ + static_cast<int>(slots_.size())) {
                    // The band that held the slot before this one is written.
                    const int band = next_++;
                    lock.unlock();
                    Draw(band, rows, compressor, row);
                    lock.lock();
                    SlotOf(band).ready = true;
                    changed_.notify_all();
                } else if (worker == 0 ? written_ == bands_ : next_ == bands_) {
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
    struct Slot {
        std::vector<std::uint8_t> bytes;
        std::uint32_t adler = 1;
        int rows = 0;
        bool ready = false;
    };

    Slot& SlotOf(int band) { return slots_[static_cast<std::size_t>(band) % slots_.size()]; }

    void Draw(int band, PictureRows& rows, pngfile::BandCompressor& compressor,
              std::vector<std::uint8_t>& row)
    {
        Slot& slot = SlotOf(band);
        const int first = band * bandRows_;
        slot.rows = std::min(bandRows_, layout_.height - first);
        compressor.Start(slot.bytes);
        for (int y = first; y < first + slot.rows; ++y) {
            rows.PngRow(y, row);
            compressor.Add(row);
        }
        slot.adler = compressor.End(band == bands_ - 1);
    }

    const PictureLayout layout_;
    const int bandRows_;
    const int bands_;
    std::vector<Slot> slots_;
    pngfile::BandWriter png_;

    std::mutex mutex_;
    std::condition_variable changed_; // a band drawn or written, or a failure
    int next_ = 0;                    // the next band to take
    int written_ = 0;                 // the bands written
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
    BandPipeline pipeline(layout, file, std::max(threads, 1));
    const int count = std::clamp(threads, 1, pipeline.Bands());
    auto work = [&pipeline](int worker) { pipeline.Work(worker); };
    if (count == 1) {
        pipeline.Work(0);
    } else {
        // The pool's workers hold the signals that end the render, whenever they were made, so
        // those come to this thread alone, which holds them itself while the file takes its
        // name: a handler on another thread could run between the two steps that SignalsHeld
        // keeps together.
        parallel::Pool* pool = &parallel::Pool::Process();
        std::optional<parallel::Pool> own;
        if (count > pool->Threads()) {
            // More than the CPUs the process may use, as asked.
            pool = &own.emplace(count - 1);
        }
        pool->Run(count, work);
    }
    pipeline.Finish();
    file.Commit();
}
