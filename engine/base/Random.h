// The program's own 15-bit pseudo-random generator. It reproduces the sequence of the
// Windows C runtime's rand(), so seeded draws are the same on every platform.
#pragma once

namespace cocos2d {

constexpr int RAND15_MAX = 32767;

// Restarts the sequence. The state before any call is that of seed 1.
void srand15(unsigned int seed);
// The next number in 0..RAND15_MAX.
int rand15();

} // namespace cocos2d
