// Jobs on worker threads, taken in order with the pump running.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "core/workers.h"
#include "support/fakes.h"

namespace {

using namespace std::chrono_literals;

// The answers are taken in order however they come; once an answer is slow
// the other workers start and the jobs ahead go out together, never more
// than the width at once.
TEST(AheadPool, SlowAnswersAreAskedTheWholeWidthAtOnce)
{
    for (int delayMs : {0, 20}) {
        SCOPED_TRACE(delayMs);
        std::mutex lock;
        std::set<std::thread::id> workers;
        std::atomic<int> running{0}, mostAtOnce{0};
        TAheadPool<uint64_t> pool(
            [&](uint64_t index) {
                int now = ++running;
                for (int most = mostAtOnce; now > most && !mostAtOnce.compare_exchange_weak(most, now);) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                std::lock_guard<std::mutex> hold(lock);
                workers.insert(std::this_thread::get_id());
                --running;
                return index * 10;
            },
            48, 8);
        TFakePump pump;
        for (uint64_t index = 0; index < 48; ++index)
            ASSERT_EQ(index * 10, pool.Take(index, pump).value_or(0));
        std::lock_guard<std::mutex> hold(lock);
        EXPECT_LE(mostAtOnce, 8);
        if (delayMs > 0) {
            EXPECT_EQ(8u, workers.size());
            EXPECT_GT(mostAtOnce, 2);
        }
    }
}

// With job 0 held and jobs 1 to 3 done, a window of 4 is full: job 4 waits
// until the run has taken job 0, however long the workers stand idle.
TEST(AheadPool, NoJobStartsMoreThanTheWidthAheadOfTheOneTaken)
{
    auto gate = std::make_shared<std::mutex>();
    gate->lock();
    TAheadPool<uint64_t> pool(
        [gate](uint64_t index) {
            if (index == 0)
                std::lock_guard<std::mutex> through(*gate);
            return index;
        },
        8, 4);
    {
        TWatchdog watchdog(2s, "starting the first four jobs");
        while (pool.Started() < 4)
            std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(4u, pool.Started());
    gate->unlock();
    TFakePump pump;
    for (uint64_t index = 0; index < 8; ++index)
        ASSERT_EQ(index, pool.Take(index, pump).value_or(99));
}

// A job that never ends keeps neither the run nor the pool's end waiting:
// the host's going away ends the take, and the answer is dropped.
TEST(AheadPool, NothingWaitsForAJobWhoseHostWentAway)
{
    // The job outlives the test: it holds its own gate.
    auto gate = std::make_shared<std::mutex>();
    gate->lock();
    auto pool = std::make_unique<TAheadPool<int>>(
        [gate](uint64_t) {
            std::lock_guard<std::mutex> through(*gate);
            return 1;
        },
        1, 1);
    TFakePump pump;
    pump.OnPump = [&pump] { pump.Gone = pump.Pumps == 2; };
    {
        TWatchdog watchdog(1s, "a take whose host went away, or the pool's end");
        EXPECT_FALSE(pool->Take(0, pump).has_value());
        EXPECT_EQ(2, pump.Pumps);
        pool.reset();
    }
    gate->unlock();
}

} // namespace
