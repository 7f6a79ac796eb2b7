// SPDX-License-Identifier: MIT
// The few threading primitives the pool needs, on the thread support each platform has: the C++
// library's where it has threads, Win32's where the MinGW library has none (its win32 thread
// model).
#pragma once

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <thread>
#endif

#include <atomic>
#include <cstdint>
#include <stdexcept>

namespace parallel::detail {

#ifdef _WIN32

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
    void Post(std::uint32_t value)
    {
        value_.store(value, std::memory_order_release);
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

// A value that one thread waits on until another posts a new one.
class Wakeup {
public:
    [[nodiscard]] std::uint32_t Value() const { return value_.load(std::memory_order_acquire); }
    // Returns once the value differs from seen.
    void Wait(std::uint32_t seen) const
    {
        while (Value() == seen) {
            value_.wait(seen, std::memory_order_acquire);
        }
    }
    void Post(std::uint32_t value)
    {
        value_.store(value, std::memory_order_release);
        value_.notify_one();
    }

private:
    std::atomic<std::uint32_t> value_{0};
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
