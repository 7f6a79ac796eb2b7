// SPDX-License-Identifier: MIT
// The few threading primitives the pool needs, on the thread support each platform has: the C++
// library's where it has threads, Win32's where the MinGW library has none (its win32 thread
// model).
#pragma once

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>

#include <csignal>
#include <system_error>
#endif

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace parallel::detail {

#ifdef _WIN32

// Lets another thread ready on this CPU run, if there is one.
inline void GiveWay()
{
    (void)SwitchToThread();
}

// A value that one thread waits on until another posts a new one.
class Wakeup {
public:
    Wakeup() : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr))
    {
        if (event_ == nullptr) {
            throw std::runtime_error("cannot make an event");
        }
    }
    ~Wakeup() { CloseHandle(event_); }
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;
    Wakeup(Wakeup&&) = delete;
    Wakeup& operator=(Wakeup&&) = delete;

    [[nodiscard]] std::uint32_t Value() const { return value_.load(std::memory_order_acquire); }
    // Returns once the value differs from seen.
    void Wait(std::uint32_t seen) const
    {
        // The event is auto-reset and stays set from a post before the wait: no post is lost.
        while (Value() == seen) {
            WaitForSingleObject(event_, INFINITE);
        }
    }
    // Changes the value, waking the thread that waits.
    void Post()
    {
        value_.fetch_add(1, std::memory_order_release);
        SetEvent(event_);
    }

private:
    std::atomic<std::uint32_t> value_{0};
    HANDLE event_;
};

class Thread {
public:
    // Starts run(argument) on a new thread; throws std::runtime_error when it cannot.
    Thread(void (*run)(void*), void* argument) : start_{run, argument}
    {
        const std::uintptr_t handle = _beginthreadex(nullptr, 0, &Start, &start_, 0, nullptr);
        if (handle == 0) {
            throw std::runtime_error("cannot start a thread");
        }
        handle_ = reinterpret_cast<HANDLE>(handle); // NOLINT(performance-no-int-to-ptr)
    }
    ~Thread()
    {
        if (handle_ != nullptr) {
            CloseHandle(handle_);
        }
    }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    Thread(Thread&&) = delete;
    Thread& operator=(Thread&&) = delete;

    void Join()
    {
        WaitForSingleObject(handle_, INFINITE);
        CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    struct StartInfo {
        void (*run)(void*);
        void* argument;
    };
    static unsigned __stdcall Start(void* info)
    {
        const StartInfo& start = *static_cast<StartInfo*>(info);
        start.run(start.argument);
        return 0;
    }

    StartInfo start_;
    HANDLE handle_ = nullptr;
};

#else

// Lets another thread ready on this CPU run, if there is one: a poll must not keep the window
// system's server (or the program's other threads) off the CPU.
inline void GiveWay()
{
    (void)sched_yield();
}

// A value that one thread waits on until another posts a new one.
class Wakeup {
public:
    [[nodiscard]] std::uint32_t Value() const { return value_.load(std::memory_order_acquire); }
    // Returns once the value differs from seen.
    void Wait(std::uint32_t seen)
    {
        // Saying so before the last look, as a post changes the value before it asks: one of the
        // two sees the other (sequentially consistent, both of them).
        while (Value() == seen) {
            asleep_.store(true);
            if (value_.load() != seen) {
                break;
            }
            value_.wait(seen, std::memory_order_acquire);
        }
    }
    // Changes the value, waking the thread that waits. A thread still awake costs no system
    // call, and of several posts to a sleeping thread only the first pays for its wake-up.
    void Post()
    {
        value_.fetch_add(1);
        if (asleep_.exchange(false)) {
            value_.notify_one();
        }
    }

private:
    std::atomic<std::uint32_t> value_{0};
    std::atomic<bool> asleep_{false};
};

// Every signal but those a fault raises in the thread that faulted (SIGSEGV and its kin, which
// blocked would end the process at once, past any handler or sanitizer's report).
inline sigset_t WorkerSignals()
{
    sigset_t held;
    sigfillset(&held);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) {
        sigdelset(&held, fault);
    }
    return held;
}

class Thread {
public:
    // Starts run(argument) on a new thread; throws std::system_error when it cannot. The thread
    // holds WorkerSignals() from its first instruction, whatever the caller's mask, so that a
    // signal sent to the process goes to a thread of the program's own (one that holds it now
    // waits for it), and its stack is small, as the tasks need little: threads that cannot be
    // used cost the address space of none.
    Thread(void (*run)(void*), void* argument) : start_{run, argument}
    {
        pthread_attr_t attributes{};
        if (int error = pthread_attr_init(&attributes); error != 0) {
            throw std::system_error(error, std::generic_category(), "cannot start a thread");
        }
        (void)pthread_attr_setstacksize(&attributes, kStackBytes);
        const sigset_t held = WorkerSignals();
        sigset_t previous;
        (void)pthread_sigmask(SIG_SETMASK, &held, &previous);
        const int error = pthread_create(&thread_, &attributes, &Start, &start_);
        (void)pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        (void)pthread_attr_destroy(&attributes);
        if (error != 0) {
            throw std::system_error(error, std::generic_category(), "cannot start a thread");
        }
    }
    ~Thread()
    {
        if (!joined_) {
            (void)pthread_detach(thread_);
        }
    }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    Thread(Thread&&) = delete;
    Thread& operator=(Thread&&) = delete;

    void Join()
    {
        (void)pthread_join(thread_, nullptr);
        joined_ = true;
    }

private:
    // Measured: the drawing runs in 32 KiB; a mebibyte leaves room for sanitizers' larger frames.
    static constexpr std::size_t kStackBytes = std::size_t{1} << 20U;

    struct StartInfo {
        void (*run)(void*);
        void* argument;
    };
    static void* Start(void* info)
    {
        const StartInfo& start = *static_cast<StartInfo*>(info);
        start.run(start.argument);
        return nullptr;
    }

    StartInfo start_;
    pthread_t thread_{};
    bool joined_ = false;
};

#endif

} // namespace parallel::detail
