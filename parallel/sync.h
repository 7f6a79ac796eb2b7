// SPDX-License-Identifier: MIT
// The few threading primitives the pool needs, on the thread support each platform has: the C++
// library's where it has threads, Win32's where the MinGW library has none (its win32 thread
// model).
#pragma once

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <sched.h>

#include <thread>
#endif

#include <atomic>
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

class Thread {
public:
    // Starts run(argument) on a new thread; throws std::system_error when it cannot.
    Thread(void (*run)(void*), void* argument) : thread_(run, argument) {}

    void Join() { thread_.join(); }

private:
    std::thread thread_;
};

#endif

} // namespace parallel::detail
