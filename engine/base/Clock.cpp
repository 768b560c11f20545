/*
 * Splits a microsecond count into whole seconds and a remainder. The count comes from an installed
 * source if there is one, else from the system clock, and one mutex guards both reading and
 * replacing that source.
 */
#include "base/Clock.h"

#include <chrono>
#include <mutex>

namespace cocos2d {

namespace {

std::mutex& clockMutex()
{
    static std::mutex m;
    return m;
}

std::function<long long()>& clockSource()
{
    static std::function<long long()> source;
    return source;
}

long long systemMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

long long nowMicroseconds()
{
    // Held while the source runs, so a source must not call gettimeofday or setMicrosecondClock
    // itself.
    std::lock_guard<std::mutex> lock(clockMutex());
    const auto& source = clockSource();
    return source ? source() : systemMicroseconds();
}

} // namespace

int gettimeofday(TimeVal* tp, void* /*tzp*/)
{
    if (!tp) return -1;
    const long long us = nowMicroseconds();
    // Floor division so times before the epoch still have 0 <= tv_usec < 1000000.
    long long sec = us / 1000000;
    long long rem = us % 1000000;
    // For us = -1 the division gives 0 and -1, which becomes -1 s and 999999 us.
    if (rem < 0) {
        rem += 1000000;
        --sec;
    }
    tp->tv_sec = sec;
    tp->tv_usec = rem;
    return 0;
}

void setMicrosecondClock(std::function<long long()> source)
{
    std::lock_guard<std::mutex> lock(clockMutex());
    clockSource() = std::move(source);
}

} // namespace cocos2d
