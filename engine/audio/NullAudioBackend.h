// A scripted audio backend for tests: plays nothing, records what was asked for,
// and lets the test decide each sound's state, time and length.
//
//   auto backend = std::make_unique<NullAudioBackend>();
//   NullAudioBackend* audio = backend.get();
//   AudioEngine::setBackend(std::move(backend));
//   int id = AudioEngine::play2d("ClickNormal.mp3");
//   audio->finish(id);               // the sound has ended: ERROR from now on
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "audio/AudioEngine.h"

namespace cocos2d {
namespace experimental {

class NullAudioBackend final : public AudioBackend {
public:
    struct PlayCall {
        int id = AudioEngine::INVALID_AUDIO_ID;
        std::string path;      // as given to play2d
        std::string fullPath;  // as resolved through the search paths
        bool loop = false;
        float volume = 1.0f;
        bool accepted = false;  // false for a path made to fail
    };

    // ---- records ----
    const std::vector<PlayCall>& plays() const { return _plays; }
    // Every stop(id) that reached the backend, known ids or not.
    const std::vector<int>& stops() const { return _stops; }
    int stopAllCalls() const { return _stopAllCalls; }
    int shutdownCalls() const { return _shutdownCalls; }
    // Called at every shutdown, before the sounds are forgotten: for checking
    // what else was still there when the engine ended.
    void setShutdownHook(std::function<void()> hook) { _shutdownHook = std::move(hook); }
    void clearRecords();

    // ---- script ----
    // Plays of this path (as given to play2d, or as resolved) fail.
    void failPath(const std::string& path) { _failing.insert(path); }
    // A new sound is PLAYING at time 0 with an unknown length (-1) until set.
    void setState(int id, AudioState state);
    void setCurrentTime(int id, float seconds);
    void setDuration(int id, float seconds);
    // The sound has ended: the id is unknown (ERROR) from now on.
    void finish(int id);

    bool isLive(int id) const { return _live.count(id) != 0; }
    std::vector<int> liveIds() const;

    // ---- AudioBackend ----
    bool play(int id, const std::string& requestedPath, const std::string& fullPath, bool loop,
              float volume) override;
    void stop(int id) override;
    void stopAll() override;
    AudioState state(int id) override;
    float currentTime(int id) override;
    float duration(int id) override;
    void shutdown() override;
    std::string name() const override { return "null"; }

private:
    struct Sound {
        AudioState state = AudioState::PLAYING;
        float currentTime = 0.0f;
        float duration = -1.0f;
    };

    std::vector<PlayCall> _plays;
    std::vector<int> _stops;
    int _stopAllCalls = 0;
    int _shutdownCalls = 0;
    std::function<void()> _shutdownHook;
    std::set<std::string> _failing;
    std::map<int, Sound> _live;
};

} // namespace experimental
} // namespace cocos2d
