/*
 * Each object installs a hook or backend in its constructor and clears it in its destructor.
 * Clearing sets null and does not restore an earlier hook, so keep one object of a kind alive at a
 * time. The hooks capture the object's address and write to its members.
 */
#include "support/ServiceFakes.h"

#include <algorithm>
#include <memory>

#include "platform/Platform.h"

namespace cbtest {

using namespace cocos2d;

NullAudio::NullAudio()
{
    auto backend = std::make_unique<experimental::NullAudioBackend>();
    // The raw pointer is taken before the move because the engine owns the backend from then on.
    _backend = backend.get();
    experimental::AudioEngine::setBackend(std::move(backend));
}

NullAudio::~NullAudio()
{
    experimental::AudioEngine::setBackend(nullptr);
}

LaunchRecorder::LaunchRecorder()
{
    platform::setLaunchHook([this](const std::string& path) { _paths.push_back(path); });
}

LaunchRecorder::~LaunchRecorder()
{
    platform::setLaunchHook(nullptr);
}

ExitRecorder::ExitRecorder()
{
    platform::setExitHook([this](int code) { _codes.push_back(code); });
}

ExitRecorder::~ExitRecorder()
{
    platform::setExitHook(nullptr);
}

namespace {

// Collapses runs of "/" and drops trailing ones: "a//b/" becomes "a/b", while "/" stays.
std::string folded(std::string path)
{
    std::string out;
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out.push_back(c);
    }
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

} // namespace

UndeletablePaths::UndeletablePaths(std::vector<std::string> paths)
{
    for (const std::string& p : paths) _paths.push_back(folded(p));
    platform::setDeletionRefusal([this](const std::string& path) {
        const bool refuse = std::find(_paths.begin(), _paths.end(), folded(path)) != _paths.end();
        if (refuse) ++_refusals;
        return refuse;
    });
}

UndeletablePaths::~UndeletablePaths()
{
    platform::setDeletionRefusal(nullptr);
}

} // namespace cbtest
