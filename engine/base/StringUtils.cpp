#include "base/StringUtils.h"

#include <cstdio>
#include <cstring>

#include "base/Log.h"

namespace cocos2d {
namespace StringUtils {

bool formatWritesCount(const char* format)
{
    if (!format) return false;
    // Everything that may stand between '%' and its conversion letter: positional
    // argument indices, flags, width, precision and length modifiers (including the
    // Windows runtime's I, I32 and I64).
    static const char* const kBetween = "0123456789$*.-+ #'hlLjztqI";
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        while (*p && std::strchr(kBetween, *p)) ++p;
        if (*p == '\0') break;
        if (*p == 'n') return true;
        // Any other conversion letter, including a second '%', ends the directive.
    }
    return false;
}

bool tryFormatV(std::string& out, const char* format, va_list args)
{
    out.clear();
    if (!format) return true;
    if (formatWritesCount(format)) return false;

    // Measure first, then write into a buffer of the exact size.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) return true;

    out.resize(static_cast<std::size_t>(length) + 1);
    va_list write;
    va_copy(write, args);
    const int written = std::vsnprintf(&out[0], out.size(), format, write);
    va_end(write);
    if (written < 0) {
        out.clear();
        return true;
    }
    out.resize(static_cast<std::size_t>(written < length ? written : length));
    return true;
}

std::string formatV(const char* format, va_list args)
{
    std::string out;
    if (!tryFormatV(out, format, args)) logFormatRefused(format);
    return out;
}

std::string format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = formatV(format, args);
    va_end(args);
    return out;
}

} // namespace StringUtils
} // namespace cocos2d
