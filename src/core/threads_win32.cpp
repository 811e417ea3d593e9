#include "threads.h"

#include <windows.h>

struct TLock::TState {
    SRWLOCK Lock = SRWLOCK_INIT;
};

struct TCondition::TState {
    CONDITION_VARIABLE Variable = CONDITION_VARIABLE_INIT;
};

namespace {

// "CallbackMayRunLong function": a callback that may block (a lookup on a
// silent DNS server) says so once, so that the pool gives the callbacks
// after it other threads instead of queueing them behind it.
VOID CALLBACK RunAside(PTP_CALLBACK_INSTANCE instance, PVOID context)
{
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(context));
    CallbackMayRunLong(instance);
    (*work)();
}

} // namespace

TLock::TLock() : state_(std::make_unique<TState>()) {}
TLock::~TLock() = default;

void TLock::Lock()
{
    AcquireSRWLockExclusive(&state_->Lock);
}

void TLock::Unlock()
{
    ReleaseSRWLockExclusive(&state_->Lock);
}

TCondition::TCondition() : state_(std::make_unique<TState>()) {}
TCondition::~TCondition() = default;

// "SleepConditionVariableSRW function": it may also wake for no reason,
// which the callers allow for.
void TCondition::Wait(THold& hold, uint32_t limitMs)
{
    SleepConditionVariableSRW(&state_->Variable, &hold.Lock().state_->Lock, limitMs == Forever ? INFINITE : limitMs, 0);
}

void TCondition::WakeAll()
{
    WakeAllConditionVariable(&state_->Variable);
}

// "TrySubmitThreadpoolCallback function": the system's pool keeps its
// threads for the next callbacks, so a later lookup seldom waits for a
// thread to start.
bool StartAside(std::function<void()> work)
{
    auto context = std::make_unique<std::function<void()>>(std::move(work));
    if (!TrySubmitThreadpoolCallback(RunAside, context.get(), nullptr))
        return false;
    context.release();
    return true;
}

// "QueryPerformanceCounter function": GetTickCount's steps of 10 to 16 ms
// are too coarse for a frame. The frequency is fixed at boot
// ("QueryPerformanceFrequency function"): it is read once.
uint64_t SteadyMs()
{
    static const LONGLONG countsPerMs = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return frequency.QuadPart / 1000;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<uint64_t>(counter.QuadPart / countsPerMs);
}

void SleepMs(uint32_t ms)
{
    Sleep(ms);
}
