// SPDX-License-Identifier: MIT
#include "parallel/pool.h"

#include "sync.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace parallel {

namespace {

void Relax()
{
#if defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#endif
}

// How long the caller polls for the last workers before it sleeps: they usually finish within
// a row of the caller, much sooner than a sleep and a wake-up would take.
constexpr int kCallerPolls = 1 << 14;

} // namespace

struct Pool::Shared {
    // What a worker's thread starts with.
    struct Start {
        Pool* pool;
        int worker;
    };

    detail::Mutex mutex;
    detail::Condition wake; // workers: a new run, or the end
    detail::Condition done; // the caller: the last worker of its run has returned
    // Guarded by mutex: each run counts one generation on; the run's task, how many take part,
    // the first exception a worker threw.
    std::uint64_t generation = 0;
    bool stopping = false;
    const FunctionRef<void(int)>* task = nullptr;
    int participants = 0;
    std::exception_ptr error;
    // The workers of the current run still in their task; the caller polls it without the mutex.
    std::atomic<int> running{0};
    // Whether a run is in progress; another one meanwhile runs on its caller alone.
    std::atomic<bool> busy{false};
    std::vector<Start> starts; // reserved up front: the threads hold pointers into it
    std::vector<std::unique_ptr<detail::Thread>> threads;
};

Pool& Pool::Process()
{
    static Pool pool(UsableCpus() - 1);
    return pool;
}

Pool::Pool(int workers) : shared_(std::make_unique<Shared>())
{
    workers = std::max(workers, 0);
    shared_->starts.reserve(static_cast<std::size_t>(workers));
    shared_->threads.reserve(static_cast<std::size_t>(workers));
    for (int worker = 1; worker <= workers; ++worker) {
        shared_->starts.push_back({this, worker});
        // A worker that cannot be started leaves the pool smaller, the drawing still whole.
        try {
            shared_->threads.push_back(std::make_unique<detail::Thread>(
                [](void* start) {
                    const auto& [pool, index] = *static_cast<Shared::Start*>(start);
                    pool->Work(index);
                },
                &shared_->starts.back()));
        } catch (...) {
            break;
        }
    }
}

Pool::~Pool()
{
    {
        const detail::Locked lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wake.NotifyAll();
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
    std::uint64_t seen = 0;
    for (;;) {
        const FunctionRef<void(int)>* task = nullptr;
        {
            const detail::Locked lock(shared.mutex);
            while (!shared.stopping && shared.generation == seen) {
                shared.wake.Wait(shared.mutex);
            }
            // A run that began before the end still counts on its workers.
            if (shared.generation == seen) {
                return;
            }
            seen = shared.generation;
            if (worker >= shared.participants) {
                continue;
            }
            task = shared.task;
        }
        try {
            (*task)(worker);
        } catch (...) {
            const detail::Locked lock(shared.mutex);
            if (!shared.error) {
                shared.error = std::current_exception();
            }
        }
        if (shared.running.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            const detail::Locked lock(shared.mutex);
            shared.done.NotifyAll();
        }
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
    {
        const detail::Locked lock(shared.mutex);
        shared.task = &task;
        shared.participants = count;
        shared.error = nullptr;
        shared.running.store(count - 1, std::memory_order_relaxed);
        ++shared.generation;
    }
    shared.wake.NotifyAll();

    std::exception_ptr error;
    try {
        task(0);
    } catch (...) {
        error = std::current_exception();
    }
    for (int poll = 0; poll < kCallerPolls && shared.running.load(std::memory_order_acquire) != 0;
         ++poll) {
        Relax();
    }
    {
        const detail::Locked lock(shared.mutex);
        while (shared.running.load(std::memory_order_acquire) != 0) {
            shared.done.Wait(shared.mutex);
        }
        shared.task = nullptr;
        if (!error) {
            error = shared.error;
        }
        shared.error = nullptr;
    }
    shared.busy.store(false, std::memory_order_release);
    if (error) {
        std::rethrow_exception(error);
    }
    return count;
}

} // namespace parallel
