#include "base/Random.h"

#include <cstdint>

namespace cocos2d {

namespace {
// Single generator for the whole program, like the C runtime's; it is meant to be
// drawn from the main thread.
std::uint32_t g_state = 1;
} // namespace

void srand15(unsigned int seed)
{
    g_state = static_cast<std::uint32_t>(seed);
}

int rand15()
{
    // Linear congruential step modulo 2^32 (unsigned arithmetic wraps by definition).
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

} // namespace cocos2d
