// Jobs that may block for long (a resolver's answer) done on worker threads,
// so that the thread of a run never blocks on them: jobs 0, 1, 2, … of a
// run, at most a pool's width at once and never more than that ahead of the
// one the run takes next. The run takes each answer in order, waiting for it
// with its host's pump running.
//
// Starting a thread can cost the run's thread more than a frame (under Wine
// each start is a call to the wine server), so the run starts one thread
// only: the starter, which starts the workers and, when an answer is slow,
// the rest of them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/pump.h"
#include "core/threads.h"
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
        shared_->Most = static_cast<unsigned>(std::min<uint64_t>(count, shared_->Width));
        started_ = shared_->Most > 0 && starter_.Start([shared = shared_] { StartWorkers(shared); });
    }

    // Answers still to come are dropped: a worker in a job ends it on its
    // own and takes no other, and nothing waits for it. When no job is
    // under way the threads are only ending, and are waited for, so that
    // nothing of the pool outlives it.
    ~TAheadPool()
    {
        bool busy;
        {
            THold hold(shared_->Lock);
            shared_->Dropped = true;
            shared_->MayStart.WakeAll();
            busy = shared_->Running > 0;
        }
        if (!busy)
            starter_.Join();
    }
    TAheadPool(const TAheadPool&) = delete;
    TAheadPool& operator=(const TAheadPool&) = delete;

    // The answer of job index, the next one the run takes, awaited with the
    // pump running once a frame; none when the host is going away first.
    std::optional<TAnswer> Take(uint64_t index, TPump& pump)
    {
        if (!started_)
            return shared_->Job(index);  // no thread could be had: the run asks itself
        TShared& s = *shared_;
        THold hold(s.Lock);
        s.Taking = index;
        // Waking a worker costs the system a call: the idle ones are woken
        // once the window has moved a quarter of its width, or when the run
        // has to wait.
        if (s.Idle > 0 && index >= s.Woken + std::max(s.Width / 4, 1u))
            WakeIdle(s);
        const uint64_t asked = SteadyMs();
        uint64_t framePassed = asked + FrameMs;
        for (;;) {
            auto found = s.Answers.find(index);
            if (found != s.Answers.end()) {
                TAnswer answer = std::move(found->second);
                s.Answers.erase(found);
                return answer;
            }
            if (s.Idle > 0)
                WakeIdle(s);
            const uint64_t now = SteadyMs();
            if (!s.Widen && now >= asked + SlowAnswer) {
                s.Widen = true;
                s.MayStart.WakeAll();
            }
            if (now < framePassed) {
                uint64_t until = s.Widen ? framePassed : std::min(framePassed, asked + SlowAnswer);
                s.Answered.Wait(hold, static_cast<uint32_t>(until - now));
                continue;
            }
            hold.LetGo();
            pump.Pump();
            bool ending = pump.Ending();
            hold.TakeAgain();
            if (ending)
                return std::nullopt;
            framePassed = SteadyMs() + FrameMs;
        }
    }

    // The jobs started so far: a job is never started more than the width
    // ahead of the one the run takes.
    uint64_t Started() const
    {
        THold hold(shared_->Lock);
        return shared_->Next;
    }

private:
    // Fast answers (a hosts file) are had by two workers, as fast as the
    // run takes them, without the cost of starting the others; an answer
    // that takes longer than SlowAnswer shows a slow resolver: then the rest
    // of the workers start, to ask many at once.
    static constexpr unsigned FirstWorkers = 2;
    static constexpr uint64_t SlowAnswer = 10;

    // What the run and its threads share; it lives as long as any of them.
    struct TShared {
        TLock Lock;
        TCondition MayStart;  // a worker may take the next job, the starter widen, or both stop
        TCondition Answered;
        TJob Job;
        uint64_t Count = 0;
        unsigned Width = 1;
        unsigned Most = 0;    // workers: no more than jobs, nor than the width
        uint64_t Next = 0;    // the next job to start
        uint64_t Taking = 0;  // the job the run takes next
        uint64_t Woken = 0;   // Taking when the idle workers were last woken
        unsigned Idle = 0;    // workers waiting for the window to move
        unsigned Running = 0;  // jobs under way
        bool Widen = false;   // an answer was slow: all the workers are wanted
        bool Dropped = false;
        std::map<uint64_t, TAnswer> Answers;  // done, not yet taken
    };

    static void WakeIdle(TShared& s)
    {
        s.Woken = s.Taking;
        s.MayStart.WakeAll();
    }

    // The starter: the first workers, then the rest once an answer was slow,
    // the last of them the starter itself. It stops starting when the pool is
    // dropped, when every job has been started, or when the system has no
    // more threads; it ends when the workers it started have.
    static void StartWorkers(std::shared_ptr<TShared> shared)
    {
        TShared& s = *shared;
        std::vector<TAside> workers;
        auto startUpTo = [&](unsigned wanted) {
            while (workers.size() + 1 < wanted) {
                workers.emplace_back();
                if (!workers.back().Start([shared] { Work(shared); }))
                    return;
            }
        };
        startUpTo(std::min(FirstWorkers + 1, s.Most));
        bool wanted = true;
        if (workers.size() + 1 < s.Most) {
            THold hold(s.Lock);
            while (!s.Widen && !s.Dropped && s.Next < s.Count)
                s.MayStart.Wait(hold);
            wanted = s.Widen && !s.Dropped && s.Next < s.Count;
            hold.LetGo();
            if (wanted)
                startUpTo(s.Most);
        }
        if (wanted)
            Work(shared);
        for (TAside& worker : workers)
            worker.Join();
    }

    static void Work(std::shared_ptr<TShared> shared)
    {
        TShared& s = *shared;
        THold hold(s.Lock);
        for (;;) {
            ++s.Idle;
            while (!s.Dropped && s.Next < s.Count && s.Next >= s.Taking + s.Width)
                s.MayStart.Wait(hold);
            --s.Idle;
            if (s.Dropped || s.Next >= s.Count)
                return;
            uint64_t index = s.Next++;
            ++s.Running;
            hold.LetGo();
            TAnswer answer = s.Job(index);
            hold.TakeAgain();
            --s.Running;
            if (s.Dropped)
                return;
            s.Answers.emplace(index, std::move(answer));
            s.Answered.WakeAll();
        }
    }

    std::shared_ptr<TShared> shared_;
    TAside starter_;
    bool started_ = false;
};

// One job on a worker, its answer awaited with the pump running: none when
// the host went away first.
template <typename TAnswer>
std::optional<TAnswer> AskOnce(std::function<TAnswer()> job, TPump& pump)
{
    TAheadPool<TAnswer> worker([job](uint64_t) { return job(); }, 1, 1);
    return worker.Take(0, pump);
}
