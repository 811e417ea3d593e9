// Jobs that may block for long (a resolver's answer) done on worker threads,
// so that the thread of a run never blocks on them: jobs 0, 1, 2, … of a
// run, at most a pool's width at once and never more than that ahead of the
// one the run takes next. The run takes each answer in order, waiting for it
// with its host's pump running.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "core/pump.h"
#include "core/waits.h"

template <typename TAnswer>
class TAheadPool {
public:
    using TJob = std::function<TAnswer(uint64_t index)>;

    // count jobs, width of them at once. The job runs on the workers: it
    // may only touch what stays alive while it runs.
    TAheadPool(TJob job, uint64_t count, unsigned width) : shared_(std::make_shared<TShared>())
    {
        shared_->Job = std::move(job);
        shared_->Count = count;
        shared_->Width = std::max(width, 1u);
        StartWorkers(std::min<size_t>(FirstWorkers, MostWorkers()));
    }

    // Answers still to come are dropped: a worker in a job ends it on its
    // own and takes no other, and nothing waits for it. When no job is under
    // way the workers are only ending, and are waited for.
    ~TAheadPool()
    {
        bool busy;
        {
            std::lock_guard<std::mutex> hold(shared_->Lock);
            shared_->Dropped = true;
            shared_->MayStart.notify_all();
            busy = shared_->Running > 0;
        }
        for (std::thread& worker : workers_)
            busy ? worker.detach() : worker.join();
    }
    TAheadPool(const TAheadPool&) = delete;
    TAheadPool& operator=(const TAheadPool&) = delete;

    // The answer of job index, the next one the run takes, awaited with the
    // pump running once a frame; none when the host is going away first.
    std::optional<TAnswer> Take(uint64_t index, TPump& pump)
    {
        if (workers_.empty())
            return shared_->Job(index);  // no thread could be had: the run asks itself
        TShared& s = *shared_;
        std::unique_lock<std::mutex> hold(s.Lock);
        s.Taking = index;
        // Waking a worker costs the system a call: the idle ones are woken
        // once the window has moved a quarter of its width, or when the run
        // has to wait.
        if (s.Idle > 0 && index >= s.Woken + std::max(s.Width / 4, 1u))
            WakeIdle(s);
        const auto asked = std::chrono::steady_clock::now();
        auto framePassed = asked + std::chrono::milliseconds(FrameMs);
        for (;;) {
            auto found = s.Answers.find(index);
            if (found != s.Answers.end()) {
                TAnswer answer = std::move(found->second);
                s.Answers.erase(found);
                return answer;
            }
            if (s.Idle > 0)
                WakeIdle(s);
            bool widened = workers_.size() >= MostWorkers();
            auto until = widened ? framePassed : std::min(framePassed, asked + SlowAnswer);
            if (s.Answered.wait_until(hold, until) == std::cv_status::no_timeout)
                continue;
            if (!widened) {
                hold.unlock();
                StartWorkers(MostWorkers());
                hold.lock();
                continue;
            }
            hold.unlock();
            pump.Pump();
            bool ending = pump.Ending();
            hold.lock();
            if (ending)
                return std::nullopt;
            framePassed = std::chrono::steady_clock::now() + std::chrono::milliseconds(FrameMs);
        }
    }

private:
    // Fast answers (a hosts file) are had by two workers, as fast as the
    // run takes them, without the cost of starting the others; an answer
    // that takes longer than SlowAnswer shows a slow resolver: then the rest
    // of the workers start, to ask many at once.
    static constexpr size_t FirstWorkers = 2;
    static constexpr std::chrono::milliseconds SlowAnswer{10};

    size_t MostWorkers() const { return static_cast<size_t>(std::min<uint64_t>(shared_->Count, shared_->Width)); }

    void StartWorkers(size_t wanted)
    {
        while (workers_.size() < wanted) {
            try {
                workers_.emplace_back(Work, shared_);
            } catch (const std::system_error&) {
                return;
            }
        }
    }

    // What the run and its workers share; it lives as long as any of them.
    struct TShared {
        std::mutex Lock;
        std::condition_variable MayStart;  // a worker may take the next job, or stop
        std::condition_variable Answered;
        TJob Job;
        uint64_t Count = 0;
        unsigned Width = 1;
        uint64_t Next = 0;    // the next job to start
        uint64_t Taking = 0;  // the job the run takes next
        uint64_t Woken = 0;   // Taking when the idle workers were last woken
        unsigned Running = 0;  // jobs under way
        unsigned Idle = 0;     // workers waiting for the window to move
        bool Dropped = false;
        std::map<uint64_t, TAnswer> Answers;  // done, not yet taken
    };

    static void WakeIdle(TShared& s)
    {
        s.Woken = s.Taking;
        s.MayStart.notify_all();
    }

    static void Work(std::shared_ptr<TShared> shared)
    {
        TShared& s = *shared;
        std::unique_lock<std::mutex> hold(s.Lock);
        for (;;) {
            ++s.Idle;
            s.MayStart.wait(hold, [&s] { return s.Dropped || s.Next >= s.Count || s.Next < s.Taking + s.Width; });
            --s.Idle;
            if (s.Dropped || s.Next >= s.Count)
                return;
            uint64_t index = s.Next++;
            ++s.Running;
            hold.unlock();
            TAnswer answer = s.Job(index);
            hold.lock();
            --s.Running;
            if (s.Dropped)
                return;
            s.Answers.emplace(index, std::move(answer));
            s.Answered.notify_all();
        }
    }

    std::shared_ptr<TShared> shared_;
    std::vector<std::thread> workers_;
};
