/*
 * Stands in for real audio output with an in-memory table of sounds and a log of the requests it
 * received. An accepted play adds a sound to _live, the script setters change it, and the queries
 * read it back until a stop, finish or shutdown removes it. The log is kept apart from that table,
 * so clearRecords leaves live sounds, failing paths and the shutdown hook in place.
 */
#include "audio/NullAudioBackend.h"

namespace cocos2d {
namespace experimental {

void NullAudioBackend::clearRecords()
{
    _plays.clear();
    _stops.clear();
    _stopAllCalls = 0;
    _shutdownCalls = 0;
}

void NullAudioBackend::setState(int id, AudioState state)
{
    // Looked up with find, since operator[] would bring an unknown id to life; such ids are
    // ignored.
    auto it = _live.find(id);
    if (it != _live.end()) it->second.state = state;
}

void NullAudioBackend::setCurrentTime(int id, float seconds)
{
    auto it = _live.find(id);
    if (it != _live.end()) it->second.currentTime = seconds;
}

void NullAudioBackend::setDuration(int id, float seconds)
{
    auto it = _live.find(id);
    if (it != _live.end()) it->second.duration = seconds;
}

void NullAudioBackend::finish(int id)
{
    // Unlike stop, this adds nothing to _stops.
    _live.erase(id);
}

std::vector<int> NullAudioBackend::liveIds() const
{
    std::vector<int> ids;
    for (const auto& entry : _live) ids.push_back(entry.first);
    return ids;
}

bool NullAudioBackend::play(int id, const std::string& requestedPath, const std::string& fullPath, bool loop,
                            float volume)
{
    const bool accepted = _failing.count(requestedPath) == 0 && _failing.count(fullPath) == 0;
    _plays.push_back(PlayCall{id, requestedPath, fullPath, loop, volume, accepted});
    // Reusing a live id resets its state, time and duration to the defaults.
    if (accepted) _live[id] = Sound{};
    return accepted;
}

void NullAudioBackend::stop(int id)
{
    _stops.push_back(id);
    _live.erase(id);
}

void NullAudioBackend::stopAll()
{
    ++_stopAllCalls;
    _live.clear();
}

NullAudioBackend::AudioState NullAudioBackend::state(int id)
{
    auto it = _live.find(id);
    return it == _live.end() ? AudioState::ERROR : it->second.state;
}

float NullAudioBackend::currentTime(int id)
{
    auto it = _live.find(id);
    return it == _live.end() ? 0.0f : it->second.currentTime;
}

float NullAudioBackend::duration(int id)
{
    auto it = _live.find(id);
    return it == _live.end() ? -1.0f : it->second.duration;
}

void NullAudioBackend::shutdown()
{
    ++_shutdownCalls;
    if (_shutdownHook) _shutdownHook();
    _live.clear();
}

} // namespace experimental
} // namespace cocos2d
