// Diagnostic log: one line per call, to stderr or to a capture sink.
#pragma once

#include <functional>
#include <string>

#include "base/StringUtils.h"

namespace cocos2d {

// Formats like printf (a %n conversion is refused, as in StringUtils::format) and
// writes the result as one line.
void log(const char* format, ...) CC_FORMAT_PRINTF(1, 2);

// Writes the line saying a format holding %n was refused. Used by the formatting
// routines, which cannot log through log() itself for such a format.
void logFormatRefused(const char* format);

// Redirects log lines: while a sink is set, each line (without its trailing newline)
// goes to the sink only. An empty function restores output to stderr.
class LogCapture {
public:
    static void setSink(std::function<void(const std::string&)> sink);
};

} // namespace cocos2d

#define CCLOG(...) cocos2d::log(__VA_ARGS__)
