#include "audio/AudioEngine.h"

#include <climits>
#include <cmath>
#include <utility>

#include "base/Log.h"
#include "platform/FileUtils.h"

namespace cocos2d {
namespace experimental {

namespace {

struct EngineState {
    std::unique_ptr<AudioBackend> backend;
    // Ids are handed out in increasing order and never reused, whatever the
    // backend does, also across end() and backend switches.
    int nextId = 0;
};

EngineState& engine()
{
    static EngineState state;
    return state;
}

AudioBackend& backend()
{
    EngineState& s = engine();
    if (!s.backend) s.backend = createMixerAudioBackend();
    return *s.backend;
}

// Content may hand us any float: NaN plays at full volume, the rest is clamped.
float sanitiseVolume(float volume)
{
    if (std::isnan(volume)) return 1.0f;
    if (volume < 0.0f) return 0.0f;
    if (volume > 1.0f) return 1.0f;
    return volume;
}

} // namespace

int AudioEngine::play2d(const std::string& filePath, bool loop, float volume, const void* /*profile*/)
{
    // An empty path is normal (a topic without a voice-over): nothing to say.
    if (filePath.empty()) return INVALID_AUDIO_ID;
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(filePath);
    if (fullPath.empty() || !files->isFileExist(fullPath)) {
        log("AudioEngine: no sound file \"%s\"", filePath.c_str());
        return INVALID_AUDIO_ID;
    }
    EngineState& s = engine();
    if (s.nextId == INT_MAX) return INVALID_AUDIO_ID;
    const int id = s.nextId++;
    if (!backend().play(id, filePath, fullPath, loop, sanitiseVolume(volume))) return INVALID_AUDIO_ID;
    return id;
}

void AudioEngine::stop(int audioID)
{
    if (audioID <= INVALID_AUDIO_ID) return;
    backend().stop(audioID);
}

void AudioEngine::stopAll()
{
    backend().stopAll();
}

AudioEngine::AudioState AudioEngine::getState(int audioID)
{
    if (audioID <= INVALID_AUDIO_ID) return AudioState::ERROR;
    return backend().state(audioID);
}

float AudioEngine::getCurrentTime(int audioID)
{
    if (audioID <= INVALID_AUDIO_ID) return 0.0f;
    return backend().currentTime(audioID);
}

float AudioEngine::getDuration(int audioID)
{
    if (audioID <= INVALID_AUDIO_ID) return -1.0f;
    return backend().duration(audioID);
}

void AudioEngine::end()
{
    // Nothing to shut down when no sound was ever asked for.
    if (AudioBackend* b = engine().backend.get()) b->shutdown();
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> next)
{
    EngineState& s = engine();
    if (s.backend) s.backend->shutdown();
    s.backend = std::move(next);
}

AudioBackend* AudioEngine::getBackend()
{
    return &backend();
}

} // namespace experimental
} // namespace cocos2d
