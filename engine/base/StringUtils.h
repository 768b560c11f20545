// printf-style string formatting without a length limit.
#pragma once

#include <cstdarg>
#include <string>

#if defined(__GNUC__) || defined(__clang__)
#define CC_FORMAT_PRINTF(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define CC_FORMAT_PRINTF(fmtIndex, firstArg)
#endif

namespace cocos2d {
namespace StringUtils {

// Formats like printf. A format holding a %n conversion is refused: the result is ""
// and one line saying so is logged. A null format gives "".
std::string format(const char* format, ...) CC_FORMAT_PRINTF(1, 2);
std::string formatV(const char* format, va_list args);

// The routine behind format, formatV and log: writes the result to `out` and returns
// true, or returns false (leaving `out` empty, logging nothing) when the format holds
// a %n conversion. A null format gives true and "".
bool tryFormatV(std::string& out, const char* format, va_list args);

// True when the format holds a %n conversion, with or without flags, width, precision
// or length modifiers ("%n", "%hn", "%5n"); "%%n" is a literal percent sign and an 'n'.
bool formatWritesCount(const char* format);

} // namespace StringUtils
} // namespace cocos2d
