// SPDX-License-Identifier: MIT
// The process's threads: how many CPUs it may run on, and one pool of workers that run a task
// together with the caller. Workers sleep while there is nothing to run.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace parallel {

// The CPUs this process may run on now (its affinity: `taskset`, a container's CPU set), at least
// 1.
[[nodiscard]] int UsableCpus();

namespace detail {

// A callable that a FunctionRef<Result(Args...)> may refer to (not another FunctionRef, which is
// copied instead).
template <typename F, typename Ref, typename Result, typename... Args>
concept Referable =
    !std::is_same_v<std::remove_cvref_t<F>, Ref> && std::is_invocable_r_v<Result, F&, Args...>;

} // namespace detail

// A call of some callable that the caller keeps alive for the duration of the call; copying it
// copies a reference, never the callable.
template <typename Signature> class FunctionRef;

template <typename Result, typename... Args> class FunctionRef<Result(Args...)> {
public:
    // NOLINTBEGIN(google-explicit-constructor, hicpp-explicit-conversions,
    // bugprone-forwarding-reference-overload): a lambda converts; the concept keeps copies out
    template <detail::Referable<FunctionRef, Result, Args...> F>
    FunctionRef(F&& callable) noexcept
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): cast back to F, const and all
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
          call_([](void* object, Args... args) -> Result {
              return (*static_cast<std::remove_reference_t<F>*>(object))(
                  std::forward<Args>(args)...);
          })
    {}
    // NOLINTEND(google-explicit-constructor, hicpp-explicit-conversions,
    // bugprone-forwarding-reference-overload)

    Result operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

private:
    void* object_;
    Result (*call_)(void*, Args...);
};

class Pool {
public:
    // The process's pool: UsableCpus() - 1 workers beside the caller, made on the first call and
    // ended at exit.
    static Pool& Process();

    // A pool of its own with this many workers beside the caller (none: the caller runs alone).
    explicit Pool(int workers);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    Pool(Pool&&) = delete;
    Pool& operator=(Pool&&) = delete;

    // How many threads a Run may use: the workers and the caller, at most the limit.
    [[nodiscard]] int Threads() const;
    // At most this many threads per Run from now on (at least 1); 0 lifts the limit.
    void SetLimit(int threads);

    // Runs task(worker) on up to n threads at once, n being threads, at most Threads(): on the
    // calling thread as worker 0, and on each worker 1 .. n - 1 that wakes while the caller's own
    // task still runs (one that wakes later finds nothing to join). So a task shares its work out
    // as it goes, through an atomic counter, say, and the caller's returns only once nothing is
    // left to hand out; the tasks still running then are waited for. Returns how many threads
    // ran the task. A Run already in progress on this pool (a task that runs another, or another
    // thread's) makes this one run on the caller alone. The first exception a task throws is
    // rethrown here once every task has returned.
    int Run(int threads, FunctionRef<void(int)> task);

    // Wakes the workers ahead of a run that is about to come, such as the drawing of a click at
    // the button's press: the caller pays for one worker's wake-up, that worker wakes the rest,
    // and they wait awake for a run a little longer than after one; none comes, they sleep
    // again. From any thread, at any time: during a run it changes nothing.
    void Wake();

private:
    struct Shared;
    // What each worker does until the pool ends: waits for a Run, takes part, waits again.
    void Work(int worker);

    std::unique_ptr<Shared> shared_;
    std::atomic<int> limit_{0};
};

// Rows [begin, end) handed out in bands of bandRows to all of the pool's threads:
// body(first, last) for each band, rows first to last - 1.
void ForEachBand(Pool& pool, int begin, int end, int bandRows, FunctionRef<void(int, int)> body);

} // namespace parallel
