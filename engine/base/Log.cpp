#include "base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

namespace cocos2d {

namespace {

using Sink = std::function<void(const std::string&)>;

std::mutex& sinkMutex()
{
    static std::mutex m;
    return m;
}

// Shared so a line can be delivered outside the lock: a sink may itself log or
// replace the sink without deadlocking.
std::shared_ptr<Sink>& sinkSlot()
{
    static std::shared_ptr<Sink> slot;
    return slot;
}

void emitLine(const std::string& line)
{
    std::shared_ptr<Sink> sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = sinkSlot();
    }
    if (sink) {
        (*sink)(line);
        return;
    }
    // One write per line so lines from different threads do not interleave.
    std::string withNewline = line;
    withNewline += '\n';
    std::fwrite(withNewline.data(), 1, withNewline.size(), stderr);
    std::fflush(stderr);
}

} // namespace

void logFormatRefused(const char* format)
{
    emitLine(std::string("refused a format holding a %n conversion: \"") + (format ? format : "") +
             "\"");
}

void log(const char* format, ...)
{
    std::string line;
    va_list args;
    va_start(args, format);
    const bool ok = StringUtils::tryFormatV(line, format, args);
    va_end(args);
    if (!ok) {
        logFormatRefused(format);
        return;
    }
    emitLine(line);
}

void LogCapture::setSink(std::function<void(const std::string&)> sink)
{
    std::shared_ptr<Sink> next = sink ? std::make_shared<Sink>(std::move(sink)) : nullptr;
    std::lock_guard<std::mutex> lock(sinkMutex());
    sinkSlot().swap(next);
    // The previous sink is destroyed after the lock is released (when `next` goes).
}

} // namespace cocos2d
