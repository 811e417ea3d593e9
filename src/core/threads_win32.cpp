#include "threads.h"

#include <windows.h>

struct TLock::TState {
    SRWLOCK Lock = SRWLOCK_INIT;
};

struct TCondition::TState {
    CONDITION_VARIABLE Variable = CONDITION_VARIABLE_INIT;
};

// The end of a piece of work, signalled by the callback as its last act:
// it lives as long as the callback or the TAside that waits for it.
struct TEnd {
    HANDLE Event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ~TEnd()
    {
        if (Event)
            CloseHandle(Event);
    }
};

struct TAside::TState {
    std::shared_ptr<TEnd> End;
};

namespace {

struct TCallback {
    std::function<void()> Work;
    std::shared_ptr<TEnd> End;
};

// "CallbackMayRunLong function": a callback that may block (a lookup on a
// silent DNS server) says so once, so that the pool gives the callbacks
// after it other threads instead of queueing them behind it.
VOID CALLBACK RunAside(PTP_CALLBACK_INSTANCE instance, PVOID context)
{
    std::unique_ptr<TCallback> callback(static_cast<TCallback*>(context));
    CallbackMayRunLong(instance);
    callback->Work();
    SetEvent(callback->End->Event);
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

TAside::TAside() : state_(std::make_unique<TState>()) {}
TAside::~TAside() = default;
TAside::TAside(TAside&&) noexcept = default;
TAside& TAside::operator=(TAside&&) noexcept = default;

// "TrySubmitThreadpoolCallback function": the system's pool keeps its
// threads for the next callbacks, so a later lookup seldom waits for a
// thread to start.
bool TAside::Start(std::function<void()> work)
{
    auto end = std::make_shared<TEnd>();
    auto callback = std::make_unique<TCallback>(TCallback{std::move(work), end});
    if (!end->Event || !TrySubmitThreadpoolCallback(RunAside, callback.get(), nullptr))
        return false;
    callback.release();
    state_->End = end;
    return true;
}

void TAside::Join()
{
    if (state_->End)
        WaitForSingleObject(state_->End->Event, INFINITE);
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
