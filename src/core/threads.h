// Work beside the thread of a run, and what the two share: a lock,
// conditions to wait on, and a clock. Natively these are the standard
// library's threads; on Windows the system's thread pool with its SRW locks
// and condition variables, which the system has already loaded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class TLock {
public:
    TLock();
    ~TLock();
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;

    void Lock();
    void Unlock();

private:
    friend class TCondition;
    struct TState;
    std::unique_ptr<TState> state_;
};

// The lock held for the life of the object, but while it is let go.
class THold {
public:
    explicit THold(TLock& lock) : lock_(lock) { lock_.Lock(); }
    ~THold()
    {
        if (held_)
            lock_.Unlock();
    }
    THold(const THold&) = delete;
    THold& operator=(const THold&) = delete;

    void LetGo()
    {
        lock_.Unlock();
        held_ = false;
    }
    void TakeAgain()
    {
        lock_.Lock();
        held_ = true;
    }
    TLock& Lock() const { return lock_; }

private:
    TLock& lock_;
    bool held_ = true;
};

class TCondition {
public:
    // No limit to a wait.
    static const uint32_t Forever = UINT32_MAX;

    TCondition();
    ~TCondition();
    TCondition(const TCondition&) = delete;
    TCondition& operator=(const TCondition&) = delete;

    // Lets the held lock go until woken or limitMs passed, then holds it
    // again. It may also return without either: callers look again at what
    // they wait for.
    void Wait(THold& hold, uint32_t limitMs = Forever);
    void WakeAll();

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// Work run beside the calling thread. Dropping the object neither waits for
// the work nor stops it.
class TAside {
public:
    TAside();
    ~TAside();
    TAside(TAside&&) noexcept;
    TAside& operator=(TAside&&) noexcept;

    // False when the system has no thread to give.
    bool Start(std::function<void()> work);
    // Waits for the work to end (at once when it never started).
    void Join();

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// Milliseconds of a clock that only goes forward, to the millisecond.
uint64_t SteadyMs();

// Sleeps the calling thread.
void SleepMs(uint32_t ms);
