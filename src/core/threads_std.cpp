#include "threads.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

struct TLock::TState {
    std::mutex Mutex;
};

struct TCondition::TState {
    std::condition_variable Variable;
};

TLock::TLock() : state_(std::make_unique<TState>()) {}
TLock::~TLock() = default;

void TLock::Lock()
{
    state_->Mutex.lock();
}

void TLock::Unlock()
{
    state_->Mutex.unlock();
}

TCondition::TCondition() : state_(std::make_unique<TState>()) {}
TCondition::~TCondition() = default;

void TCondition::Wait(THold& hold, uint32_t limitMs)
{
    std::unique_lock<std::mutex> held(hold.Lock().state_->Mutex, std::adopt_lock);
    if (limitMs == Forever)
        state_->Variable.wait(held);
    else
        state_->Variable.wait_for(held, std::chrono::milliseconds(limitMs));
    held.release();
}

void TCondition::WakeAll()
{
    state_->Variable.notify_all();
}

struct TAside::TState {
    std::thread Thread;
    ~TState()
    {
        if (Thread.joinable())
            Thread.detach();
    }
};

TAside::TAside() : state_(std::make_unique<TState>()) {}
TAside::~TAside() = default;
TAside::TAside(TAside&&) noexcept = default;
TAside& TAside::operator=(TAside&&) noexcept = default;

bool TAside::Start(std::function<void()> work)
{
    try {
        state_->Thread = std::thread(std::move(work));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void TAside::Join()
{
    if (state_->Thread.joinable())
        state_->Thread.join();
}

uint64_t SteadyMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SleepMs(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
