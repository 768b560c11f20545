// Wall-clock time in microseconds, with a hook for tests to drive it.
#pragma once

#include <functional>

namespace cocos2d {

struct TimeVal {
    long long tv_sec;
    long long tv_usec;
};

// Fills `tp` with the current time (seconds and microseconds since the epoch).
// Returns 0 on success, -1 when `tp` is null. `tzp` is ignored.
int gettimeofday(TimeVal* tp, void* tzp);

// Replaces the time source with one returning microseconds since the epoch;
// nullptr restores the system clock.
void setMicrosecondClock(std::function<long long()> source);

} // namespace cocos2d
