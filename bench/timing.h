// The benchmarks' clock, and the median of repeated runs.
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>
#include <vector>

// Milliseconds by the performance counter, finer than the tick count.
inline double NowMs()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The median time of runs runs of job, in milliseconds.
inline double Median(int runs, const std::function<void()>& job)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        double started = NowMs();
        job();
        times.push_back(NowMs() - started);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
