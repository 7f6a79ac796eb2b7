// SPDX-License-Identifier: MIT
#include "parallel/pool.h"

#include "sync.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace parallel {

namespace {

using std::chrono::microseconds;

void Relax()
{
#if defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#endif
}

// Polls ready() for about budget; whether it became true.
template <typename Ready> bool Poll(Ready ready, microseconds budget)
{
    if (budget.count() == 0) {
        return ready();
    }
    const auto end = std::chrono::steady_clock::now() + budget;
    for (unsigned poll = 0;; ++poll) {
        if (ready()) {
            return true;
        }
        Relax();
        if (poll % 64 == 63) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            detail::GiveWay();
        }
    }
}

// How long a worker polls for the next run before it sleeps: clicks in quick succession find
// their workers awake. And the caller for the last workers of its run: they usually end within a
// row of the caller, sooner than a sleep and a wake-up.
constexpr microseconds kWorkerPoll{500};
constexpr microseconds kCallerPoll{100};
// Woken ahead of a run, a worker waits longer for it: a press's release, and the click it makes,
// come a millisecond or so after the press.
constexpr microseconds kAheadPoll{2000};

// Waking a sleeping thread costs its waker microseconds, but a woken thread takes far longer to
// get going, so the caller wakes up to 16 workers itself, and each of those wakes 16 more on
// larger machines: the caller (0) wakes 1 to 16, worker 1 wakes 17 to 32, and so on.
constexpr int kFanOut = 16;

} // namespace

struct Pool::Shared {
    // A worker's own wake-up, on a cache line of its own, and whether it was woken ahead of a
    // run (see Wake) rather than for one.
    struct alignas(64) Slot {
        detail::Wakeup wakeup;
        std::atomic<bool> ahead{false};
        Pool* pool = nullptr;
        int worker = 0;
    };

    explicit Shared(int workers) : slots(static_cast<std::size_t>(workers) + 1) {}

    // The run that workers may join: its number (never 0, which no worker has joined yet),
    // whether it is still open, and (written before the number, so read after it) its task and
    // how many threads it wants.
    std::atomic<std::uint32_t> run{0};
    std::atomic<bool> open{false};
    const FunctionRef<void(int)>* task = nullptr;
    int participants = 0;
    // The workers inside a run's task, those that joined it, and their first exception.
    std::atomic<int> inside{0};
    std::atomic<int> joined{0};
    std::exception_ptr error;
    std::atomic<bool> failed{false};
    // Posted when the last worker leaves a task, for a caller that waits for it.
    detail::Wakeup left;
    // Whether a run is in progress; another one meanwhile runs on its caller alone.
    std::atomic<bool> busy{false};
    std::atomic<bool> stopping{false};
    std::vector<Slot> slots; // slot 0, the caller's, is not used
    std::vector<std::unique_ptr<detail::Thread>> threads;

    // Wakes worker's children among the first count threads.
    void WakeChildren(int worker, int count)
    {
        for (int child = kFanOut * worker + 1; child <= kFanOut * worker + kFanOut && child < count;
             ++child) {
            slots[static_cast<std::size_t>(child)].wakeup.Post();
        }
    }

    // Passes a wake ahead of a run on: worker 1 takes the caller's children as well as its own,
    // so that the caller pays for one wake-up only.
    void WakeAheadFrom(int worker)
    {
        const auto count = static_cast<int>(slots.size());
        for (int child = worker == 1 ? 2 : count; child <= kFanOut && child < count; ++child) {
            WakeAhead(child);
        }
        for (int child = kFanOut * worker + 1; child <= kFanOut * worker + kFanOut && child < count;
             ++child) {
            WakeAhead(child);
        }
    }

    void WakeAhead(int worker)
    {
        Slot& slot = slots[static_cast<std::size_t>(worker)];
        slot.ahead.store(true, std::memory_order_relaxed);
        slot.wakeup.Post();
    }

    // Takes part in the open run, if any, unless this worker has already (it may be woken for
    // a run it found while awake) or the run wants fewer threads: a worker that wakes after the
    // caller's own task has returned finds nothing left to do and must not touch a task that
    // may be gone.
    void Join(int worker, std::uint32_t& last)
    {
        // Entering before looking, as the caller closes before it counts who is inside: one of
        // the two always sees the other (sequentially consistent, both of them).
        inside.fetch_add(1);
        const std::uint32_t number = open.load() ? run.load() : last;
        if (number != last && worker < participants) {
            last = number;
            joined.fetch_add(1, std::memory_order_relaxed);
            WakeChildren(worker, participants);
            try {
                (*task)(worker);
            } catch (...) {
                if (!failed.exchange(true, std::memory_order_relaxed)) {
                    error = std::current_exception();
                }
            }
        }
        if (inside.fetch_sub(1) == 1) {
            left.Post();
        }
    }
};

Pool& Pool::Process()
{
    static Pool pool(UsableCpus() - 1);
    return pool;
}

Pool::Pool(int workers) : shared_(std::make_unique<Shared>(std::max(workers, 0)))
{
    shared_->threads.reserve(shared_->slots.size() - 1);
    for (std::size_t worker = 1; worker < shared_->slots.size(); ++worker) {
        Shared::Slot& slot = shared_->slots[worker];
        slot.pool = this;
        slot.worker = static_cast<int>(worker);
        // A worker that cannot be started leaves the pool smaller, the drawing still whole.
        try {
            shared_->threads.push_back(std::make_unique<detail::Thread>(
                [](void* start) {
                    const auto& own = *static_cast<Shared::Slot*>(start);
                    own.pool->Work(own.worker);
                },
                &slot));
        } catch (...) {
            break;
        }
    }
}

Pool::~Pool()
{
    shared_->stopping.store(true, std::memory_order_release);
    for (std::size_t worker = 1; worker <= shared_->threads.size(); ++worker) {
        shared_->slots[worker].wakeup.Post();
    }
    for (const auto& thread : shared_->threads) {
        thread->Join();
    }
}

int Pool::Threads() const
{
    const int all = static_cast<int>(shared_->threads.size()) + 1;
    const int limit = limit_.load(std::memory_order_relaxed);
    return limit > 0 ? std::min(limit, all) : all;
}

void Pool::SetLimit(int threads)
{
    limit_.store(std::max(threads, 0), std::memory_order_relaxed);
}

void Pool::Work(int worker)
{
    Shared& shared = *shared_;
    Shared::Slot& slot = shared.slots[static_cast<std::size_t>(worker)];
    detail::Wakeup& wakeup = slot.wakeup;
    std::uint32_t seen = 0; // as the slot starts, whenever this thread gets going
    std::uint32_t joined = 0;
    microseconds poll = kWorkerPoll;
    for (;;) {
        if (!Poll([&] { return wakeup.Value() != seen; }, poll)) {
            wakeup.Wait(seen);
        }
        seen = wakeup.Value();
        if (shared.stopping.load(std::memory_order_acquire)) {
            return;
        }
        const bool ahead = slot.ahead.exchange(false, std::memory_order_relaxed);
        if (ahead) {
            shared.WakeAheadFrom(worker);
        }
        const std::uint32_t before = joined;
        shared.Join(worker, joined);
        poll = ahead && joined == before ? kAheadPoll : kWorkerPoll;
    }
}

void Pool::Wake()
{
    if (!shared_->threads.empty()) {
        shared_->WakeAhead(1);
    }
}

int Pool::Run(int threads, FunctionRef<void(int)> task)
{
    Shared& shared = *shared_;
    const int count = std::clamp(threads, 1, Threads());
    if (count == 1 || shared.busy.exchange(true, std::memory_order_acquire)) {
        task(0);
        return 1;
    }
    shared.task = &task;
    shared.participants = count;
    shared.error = nullptr;
    shared.failed.store(false, std::memory_order_relaxed);
    shared.joined.store(0, std::memory_order_relaxed);
    // Never 0, the number a worker starts out having joined.
    const std::uint32_t number = shared.run.load() + 1 == 0 ? 1 : shared.run.load() + 1;
    shared.run.store(number);
    shared.open.store(true);
    shared.WakeChildren(0, count);

    std::exception_ptr error;
    try {
        task(0);
    } catch (...) {
        error = std::current_exception();
    }
    // Closed before counting who is inside (see Join); then those inside are waited for.
    shared.open.store(false);
    for (;;) {
        const std::uint32_t left = shared.left.Value();
        const auto empty = [&] { return shared.inside.load() == 0; };
        if (Poll(empty, kCallerPoll)) {
            break;
        }
        shared.left.Wait(left);
    }
    const int ran = 1 + shared.joined.load(std::memory_order_relaxed);
    if (!error) {
        error = shared.error;
    }
    shared.error = nullptr;
    shared.task = nullptr;
    shared.busy.store(false, std::memory_order_release);
    if (error) {
        std::rethrow_exception(error);
    }
    return ran;
}

void ForEachBand(Pool& pool, int begin, int end, int bandRows, FunctionRef<void(int, int)> body)
{
    std::atomic<int> next{begin};
    pool.Run(pool.Threads(), [&](int /*worker*/) {
        for (int first = next.fetch_add(bandRows); first < end; first = next.fetch_add(bandRows)) {
            body(first, std::min(first + bandRows, end));
        }
    });
}

} // namespace parallel
