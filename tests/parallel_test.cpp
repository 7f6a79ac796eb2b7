// SPDX-License-Identifier: MIT
// The pool of threads: workers that join a run while the caller's task runs, all at the same time,
// none after; its limits, the exceptions its tasks throw, runs inside runs and from several
// threads, workers woken ahead of a run, and the CPUs it counts.
#include "parallel/pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif
#ifndef _WIN32
#include <csignal>
#include <pthread.h>
#endif

namespace {

using parallel::Pool;

// Waits until `count` tasks have arrived, so that a run whose tasks were not all running at once
// fails instead of passing; gives up after a while rather than hang the suite.
bool ArriveAndWait(std::atomic<int>& arrived, int count)
{
    arrived.fetch_add(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (arrived.load() < count) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// A task that returns only once `count` tasks have arrived: a run of it has every thread join.
auto Together(std::atomic<int>& arrived, int count, std::atomic<bool>& together)
{
    return [&arrived, count, &together](int /*worker*/) {
        if (!ArriveAndWait(arrived, count)) {
            together = false;
        }
    };
}

TEST(PoolTest, EachWorkerRunsOnceAndAllAtOnce)
{
    Pool pool(3);
    ASSERT_EQ(pool.Threads(), 4);
    const std::thread::id caller = std::this_thread::get_id();
    for (const int threads : {1, 2, 3, 4, 9}) {
        const int expected = std::min(threads, 4);
        std::vector<std::atomic<int>> runs(4);
        std::vector<std::thread::id> ids(4);
        std::atomic<int> arrived{0};
        std::atomic<bool> together{true};
        const int count = pool.Run(threads, [&](int worker) {
            runs.at(static_cast<std::size_t>(worker)).fetch_add(1);
            ids.at(static_cast<std::size_t>(worker)) = std::this_thread::get_id();
            if (!ArriveAndWait(arrived, expected)) {
                together = false;
            }
        });
        EXPECT_EQ(count, expected) << threads << " threads asked";
        EXPECT_TRUE(together) << threads << " threads asked";
        for (int worker = 0; worker < 4; ++worker) {
            EXPECT_EQ(runs[static_cast<std::size_t>(worker)].load(), worker < expected ? 1 : 0)
                << "worker " << worker << " of " << threads;
        }
        EXPECT_EQ(ids[0], caller) << "worker 0 is the caller";
        for (int worker = 1; worker < expected; ++worker) {
            EXPECT_NE(ids[static_cast<std::size_t>(worker)], caller);
        }
    }
}

TEST(PoolTest, LimitAndNoWorkers)
{
    Pool pool(3);
    pool.SetLimit(2);
    EXPECT_EQ(pool.Threads(), 2);
    std::atomic<int> arrived{0};
    std::atomic<bool> together{true};
    const auto pair = Together(arrived, 2, together);
    EXPECT_EQ(pool.Run(4,
                       [&](int worker) {
                           EXPECT_LT(worker, 2);
                           pair(worker);
                       }),
              2);
    EXPECT_TRUE(together);
    pool.SetLimit(0);
    EXPECT_EQ(pool.Threads(), 4);
    pool.SetLimit(-5);
    EXPECT_EQ(pool.Threads(), 4) << "a negative limit lifts it as 0 does";

    Pool alone(0);
    EXPECT_EQ(alone.Threads(), 1);
    const std::thread::id caller = std::this_thread::get_id();
    const int count = alone.Run(8, [&](int worker) {
        EXPECT_EQ(worker, 0);
        EXPECT_EQ(std::this_thread::get_id(), caller);
    });
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Pool(-3).Threads(), 1);
}

TEST(PoolTest, ExceptionsReachTheCallerAfterEveryTask)
{
    Pool pool(3);
    for (const int thrower : {0, 2}) {
        std::atomic<int> finished{0};
        std::atomic<int> arrived{0};
        std::atomic<bool> together{true};
        const auto all = Together(arrived, 4, together);
        EXPECT_THROW(pool.Run(4,
                              [&](int worker) {
                                  all(worker);
                                  if (worker == thrower) {
                                      throw std::runtime_error("task failed");
                                  }
                                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                  finished.fetch_add(1);
                              }),
                     std::runtime_error)
            << "thrower " << thrower;
        EXPECT_EQ(finished.load(), 3) << "the other tasks ran to their end first";
    }
    std::atomic<int> arrived{0};
    std::atomic<bool> together{true};
    EXPECT_EQ(pool.Run(4, Together(arrived, 4, together)), 4) << "the pool still works";
    EXPECT_TRUE(together);
}

TEST(PoolTest, RunsInsideRunsAndFromSeveralThreads)
{
    Pool pool(3);
    std::atomic<int> inner{0};
    std::atomic<int> arrived{0};
    std::atomic<bool> together{true};
    const auto all = Together(arrived, 4, together);
    pool.Run(4, [&](int worker) {
        all(worker);
        const int count = pool.Run(4, [&](int nested) {
            EXPECT_EQ(nested, 0);
            inner.fetch_add(1);
        });
        EXPECT_EQ(count, 1);
    });
    EXPECT_EQ(inner.load(), 4);

    // Each caller's run is whole, whichever of them gets the workers.
    std::atomic<int> total{0};
    std::vector<std::thread> callers;
    callers.reserve(4);
    for (int caller = 0; caller < 4; ++caller) {
        callers.emplace_back([&] {
            for (int run = 0; run < 200; ++run) {
                std::atomic<int> tasks{0};
                const int count = pool.Run(4, [&](int) {
                    tasks.fetch_add(1);
                    total.fetch_add(1);
                });
                EXPECT_EQ(count, tasks.load());
            }
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_GE(total.load(), 4 * 200);
}

// Runs whose caller's task returns at once: a worker that wakes too late for one runs none of it,
// and each run counts exactly the tasks that ran.
TEST(PoolTest, NoTaskRunsAfterItsRunReturned)
{
    struct Run {
        std::atomic<int> tasks{0};
        std::atomic<bool> over{false};
        std::atomic<bool> late{false};
    };
    Pool pool(7);
    std::vector<std::unique_ptr<Run>> runs; // kept, so that a late task would find its run
    for (int number = 0; number < 3000; ++number) {
        Run& run = *runs.emplace_back(std::make_unique<Run>());
        const int count = pool.Run(8, [&run](int worker) {
            if (run.over.load()) {
                run.late = true;
            }
            run.tasks.fetch_add(1);
            if (worker != 0) {
                std::this_thread::yield();
            }
        });
        run.over = true;
        EXPECT_EQ(count, run.tasks.load()) << "run " << number;
        EXPECT_GE(count, 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (std::size_t number = 0; number < runs.size(); ++number) {
        ASSERT_FALSE(runs[number]->late) << "run " << number;
        ASSERT_LE(runs[number]->tasks.load(), 8) << "run " << number;
    }
}

TEST(PoolTest, EndsWithIdleAndFreshWorkers)
{
    // A pool that never ran, and one ended right after a run, both join their workers.
    {
        const Pool fresh(5);
    }
    Pool pool(5);
    std::atomic<int> arrived{0};
    std::atomic<bool> together{true};
    EXPECT_EQ(pool.Run(6, Together(arrived, 6, together)), 6);
    EXPECT_TRUE(together);
}

// Woken ahead, every worker is awake for the next run, but only those the run asks for join it,
// each once; wakes during runs, or of a pool without workers, change nothing.
TEST(PoolTest, WokenAheadWorkersJoinOnlyTheRunThatWantsThem)
{
    Pool pool(3);
    for (const int threads : {1, 2, 3, 4}) {
        pool.Wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::vector<std::atomic<int>> runs(4);
        std::atomic<int> arrived{0};
        std::atomic<bool> together{true};
        const auto all = Together(arrived, threads, together);
        const int count = pool.Run(threads, [&](int worker) {
            runs.at(static_cast<std::size_t>(worker)).fetch_add(1);
            all(worker);
        });
        EXPECT_EQ(count, threads);
        EXPECT_TRUE(together) << threads << " threads";
        for (int worker = 0; worker < 4; ++worker) {
            EXPECT_EQ(runs[static_cast<std::size_t>(worker)].load(), worker < threads ? 1 : 0)
                << "worker " << worker << " of " << threads;
        }
    }
    // Wakes from another thread meanwhile: a worker woken while a run is open that does not
    // want it, or that it has already joined, stays out.
    std::atomic<bool> stop{false};
    std::thread waker([&] {
        while (!stop.load()) {
            pool.Wake();
            std::this_thread::yield();
        }
    });
    for (int run = 0; run < 2000; ++run) {
        const int threads = 2 + run % 3;
        std::vector<std::atomic<int>> runs(4);
        const int count = pool.Run(threads, [&](int worker) {
            runs.at(static_cast<std::size_t>(worker)).fetch_add(1);
            std::this_thread::yield();
        });
        int tasks = 0;
        for (int worker = 0; worker < 4; ++worker) {
            const int times = runs[static_cast<std::size_t>(worker)].load();
            ASSERT_LE(times, worker < threads ? 1 : 0) << "worker " << worker << ", run " << run;
            tasks += times;
        }
        ASSERT_EQ(count, tasks) << "run " << run;
    }
    stop = true;
    waker.join();

    Pool alone(0);
    alone.Wake();
    EXPECT_EQ(alone.Run(2, [](int worker) { EXPECT_EQ(worker, 0); }), 1);
}

#ifdef __linux__
// The threads of this process by id, each with its state (R running, S sleeping, ...).
std::vector<std::pair<int, char>> ThreadStates()
{
    std::vector<std::pair<int, char>> states;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The state follows the command's name, which is in parentheses and may hold spaces.
        const std::size_t name = line.rfind(')');
        if (name != std::string::npos && name + 2 < line.size()) {
            states.emplace_back(std::stoi(task.path().filename().string()), line[name + 2]);
        }
    }
    return states;
}

// A pool woken ahead of a run that does not come polls for a while, then its workers sleep, as
// after a run.
TEST(PoolTest, WokenAheadWorkersSleepAgainWhenNoRunComes)
{
    std::vector<int> before;
    for (const auto& [id, state] : ThreadStates()) {
        before.push_back(id);
    }
    Pool pool(3);
    // Whether every thread started since, the 3 workers among them, sleeps: a tool may start a
    // thread of its own meanwhile (ThreadSanitizer does), which sleeps too.
    const auto workersAsleep = [&] {
        int started = 0;
        int asleep = 0;
        for (const auto& [id, state] : ThreadStates()) {
            if (std::find(before.begin(), before.end(), id) == before.end()) {
                ++started;
                asleep += state == 'S' ? 1 : 0;
            }
        }
        return started >= 3 && asleep == started;
    };
    const auto settle = [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!workersAsleep() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return workersAsleep();
    };
    ASSERT_TRUE(settle()) << "the workers sleep from the start";
    for (int wake = 0; wake < 3; ++wake) {
        pool.Wake();
        EXPECT_TRUE(settle()) << "after wake " << wake;
    }
    std::atomic<int> arrived{0};
    std::atomic<bool> together{true};
    EXPECT_EQ(pool.Run(4, Together(arrived, 4, together)), 4) << "and wake again for a run";
    EXPECT_TRUE(together);
}
#endif

// Every row of the range in exactly one band, the bands whole but the last, on any number of
// threads.
TEST(PoolTest, ForEachBandCoversEachRowOnce)
{
    struct Case {
        int workers;
        int begin;
        int end;
        int band;
    };
    for (const Case c : {Case{0, 0, 10, 4}, Case{3, 0, 64, 16}, Case{3, 5, 106, 16},
                         Case{3, 7, 7, 16}, Case{2, -20, 3, 1}}) {
        Pool pool(c.workers);
        std::vector<std::atomic<int>> seen(static_cast<std::size_t>(c.end - c.begin + 1));
        parallel::ForEachBand(pool, c.begin, c.end, c.band, [&](int first, int last) {
            EXPECT_TRUE(last - first == c.band || last == c.end) << first << " to " << last;
            for (int row = first; row < last; ++row) {
                ++seen[static_cast<std::size_t>(row - c.begin)];
            }
        });
        for (int row = c.begin; row < c.end; ++row) {
            EXPECT_EQ(seen[static_cast<std::size_t>(row - c.begin)], 1) << "row " << row;
        }
    }
}

TEST(PoolTest, TheProcessPoolFollowsTheUsableCpus)
{
    EXPECT_GE(parallel::UsableCpus(), 1);
    EXPECT_EQ(Pool::Process().Threads(), parallel::UsableCpus());
    EXPECT_EQ(&Pool::Process(), &Pool::Process());
}

#ifndef _WIN32
// Each worker's signal mask, read by a task running on it.
std::vector<sigset_t> WorkerMasks(Pool& pool)
{
    const int threads = pool.Threads();
    std::vector<sigset_t> masks(static_cast<std::size_t>(threads));
    std::atomic<int> arrived{0};
    std::atomic<bool> together{true};
    const auto wait = Together(arrived, threads, together);
    pool.Run(threads, [&](int worker) {
        pthread_sigmask(SIG_BLOCK, nullptr, &masks.at(static_cast<std::size_t>(worker)));
        wait(worker);
    });
    EXPECT_TRUE(together);
    masks.erase(masks.begin()); // the caller's own
    return masks;
}

// Whether the pool is made before a thread holds signals or while it does, its workers hold the
// signals sent to the process, which so reach a thread that is ready for them, and take the
// faults they raise themselves.
TEST(PoolTest, WorkersHoldTheSignalsSentToTheProcessWhoeverMadeThem)
{
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    const auto check = [](const std::vector<sigset_t>& masks, const char* pool) {
        for (const sigset_t& mask : masks) {
            for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXFSZ,
                                     SIGCHLD, SIGRTMIN, SIGRTMAX}) {
                EXPECT_EQ(sigismember(&mask, signal), 1) << pool << ": signal " << signal;
            }
            for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
                EXPECT_EQ(sigismember(&mask, fault), 0) << pool << ": fault " << fault;
            }
        }
    };
    // Made now, unless an earlier test made it, by a thread that held nothing either.
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    check(WorkerMasks(Pool::Process()), "the process's");
    {
        Pool pool(3);
        check(WorkerMasks(pool), "made holding none");
    }
    pthread_sigmask(SIG_SETMASK, &all, nullptr);
    Pool pool(3);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    check(WorkerMasks(pool), "made holding all");
}
#endif

#ifdef __linux__
TEST(PoolTest, UsableCpusFollowsTheAffinity)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    // The first CPUs that the process may use, one and then two of them.
    std::vector<std::size_t> allowed;
    for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            allowed.push_back(cpu);
        }
    }
    cpu_set_t some;
    CPU_ZERO(&some);
    for (std::size_t count = 1; count <= std::min<std::size_t>(2, allowed.size()); ++count) {
        CPU_SET(allowed[count - 1], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_EQ(parallel::UsableCpus(), static_cast<int>(count));
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(parallel::UsableCpus(), CPU_COUNT(&all));
}
#endif

} // namespace
