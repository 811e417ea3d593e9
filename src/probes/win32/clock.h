// Microseconds of the performance counter: a clock that only goes forward,
// finer than the tick count's steps of 10 to 16 ms.
#pragma once

#include <windows.h>

#include <cstdint>

inline uint64_t CounterMicroseconds()
{
    // "QueryPerformanceFrequency function": fixed at boot, read once.
    static const LONGLONG countsPerSecond = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return frequency.QuadPart;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<uint64_t>(counter.QuadPart / countsPerSecond * 1000000 +
                                 counter.QuadPart % countsPerSecond * 1000000 / countsPerSecond);
}
