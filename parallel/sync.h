// SPDX-License-Identifier: MIT
// The few threading primitives the pool needs, on the thread support each platform has: the C++
// library's where it has threads, Win32's where the MinGW library has none (its win32 thread
// model).
#pragma once

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include <stdexcept>

namespace parallel::detail {

#ifdef _WIN32

class Mutex {
public:
    void Lock() { AcquireSRWLockExclusive(&lock_); }
    void Unlock() { ReleaseSRWLockExclusive(&lock_); }
    SRWLOCK* Native() { return &lock_; }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};

class Condition {
public:
    // Releases the mutex while it waits; may return without a notification.
    void Wait(Mutex& mutex) { SleepConditionVariableSRW(&condition_, mutex.Native(), INFINITE, 0); }
    void NotifyAll() { WakeAllConditionVariable(&condition_); }

private:
    CONDITION_VARIABLE condition_ = CONDITION_VARIABLE_INIT;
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

class Mutex {
public:
    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }
    std::mutex& Native() { return mutex_; }

private:
    std::mutex mutex_;
};

class Condition {
public:
    // Releases the mutex while it waits; may return without a notification.
    void Wait(Mutex& mutex)
    {
        std::unique_lock<std::mutex> lock(mutex.Native(), std::adopt_lock);
        condition_.wait(lock);
        lock.release();
    }
    void NotifyAll() { condition_.notify_all(); }

private:
    std::condition_variable condition_;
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

// Holds a mutex for a scope.
class Locked {
public:
    explicit Locked(Mutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
    ~Locked() { mutex_.Unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    Locked(Locked&&) = delete;
    Locked& operator=(Locked&&) = delete;

private:
    Mutex& mutex_;
};

} // namespace parallel::detail
