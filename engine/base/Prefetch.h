// A hint that memory is about to be read, for the loops that walk many small
// objects lying apart in memory (the actions and the nodes of every tick). It
// changes nothing but when the memory arrives; an address that is not valid any
// more is harmless.
#pragma once

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

namespace cocos2d {

inline void prefetch(const void* address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
    _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0);
#else
    (void)address;
#endif
}

} // namespace cocos2d
