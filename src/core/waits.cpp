#include "waits.h"

bool WaitTimeValue(int32_t milliseconds, TTimeValue& value)
{
    if (milliseconds == -2)
        return false;
    value.Seconds = milliseconds / 1000;
    value.Microseconds = (milliseconds % 1000) * 1000L;
    return true;
}

int32_t TSlicedWait::Remaining(uint32_t now) const
{
    // Tick counts wrap; their difference does not.
    uint32_t elapsed = now - started_;
    return elapsed >= static_cast<uint32_t>(limit_) ? 0 : limit_ - static_cast<int32_t>(elapsed);
}

int32_t TSlicedWait::Slice(uint32_t now) const
{
    int32_t remaining = Remaining(now);
    return remaining < FrameMs ? remaining : FrameMs;
}
