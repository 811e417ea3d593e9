// Waits: the select time value of a wait, and waits taken a frame at a time
// so that whoever hosts a run keeps answering while it waits.
#pragma once

#include <cstdint>

// No wait blocks the host for longer than this: one frame of a 60 Hz display.
const int32_t FrameMs = 16;

// The time value of a select: whole seconds and the rest in microseconds.
struct TTimeValue {
    long Seconds = 0;
    long Microseconds = 0;
};

// Splits a wait in milliseconds into a time value, truncating toward zero;
// false for -2, which means no limit at all.
bool WaitTimeValue(int32_t milliseconds, TTimeValue& value);

// A wait of limitMs milliseconds from the tick count started on, taken in
// slices of at most one frame.
class TSlicedWait {
public:
    TSlicedWait(uint32_t started, int32_t limitMs) : started_(started), limit_(limitMs < 0 ? 0 : limitMs) {}

    // The milliseconds left at the tick count now; 0 once the wait is over.
    int32_t Remaining(uint32_t now) const;
    // The next slice to wait: what is left, at most a frame.
    int32_t Slice(uint32_t now) const;

private:
    uint32_t started_;
    int32_t limit_;
};
