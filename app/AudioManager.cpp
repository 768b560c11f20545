#include "AudioManager.h"

using cocos2d::Director;
using cocos2d::experimental::AudioEngine;

namespace {

bool isValidId(int id)
{
    return id > AudioEngine::INVALID_AUDIO_ID;
}

} // namespace

AudioManager* AudioManager::getInstance()
{
    static AudioManager* instance = [] {
        auto* manager = new AudioManager();
        manager->init();
        return manager;
    }();
    return instance;
}

bool AudioManager::init()
{
    musicId = AudioEngine::INVALID_AUDIO_ID;
    effectId = AudioEngine::INVALID_AUDIO_ID;
    effectProgressCallback = nullptr;
    // The poll belongs to the service, not to a scene: a non-node target that is
    // never paused, so scene changes leave it running.
    Director::getInstance()->getScheduler()->schedule(CC_SCHEDULE_SELECTOR(AudioManager::update), this, 0.1f,
                                                      cocos2d::CC_REPEAT_FOREVER, 0.f, false);
    return true;
}

void AudioManager::playEffect(const std::string& path, const ProgressCallback& progress, bool loop, float volume)
{
    // Copied first: the caller may pass the listener that stopEffect drops.
    ProgressCallback listener = progress;
    stopEffect();
    effectId = AudioEngine::play2d(path, loop, volume, nullptr);
    effectProgressCallback = std::move(listener);
}

void AudioManager::stopEffect()
{
    if (!isValidId(effectId)) return;
    AudioEngine::stop(effectId);
    effectId = AudioEngine::INVALID_AUDIO_ID;
    effectProgressCallback = nullptr;
}

void AudioManager::playMusic(const std::string& path)
{
    if (isValidId(musicId)) return;
    musicId = AudioEngine::play2d(path, true, 1.0f);
}

void AudioManager::stopMusic()
{
    if (!isValidId(musicId)) return;
    AudioEngine::stop(musicId);
    musicId = AudioEngine::INVALID_AUDIO_ID;
}

void AudioManager::update(float /*dt*/)
{
    switch (AudioEngine::getState(effectId)) {
    case AudioEngine::AudioState::PLAYING: {
        const float current = isValidId(effectId) ? AudioEngine::getCurrentTime(effectId) : 0.f;
        const float duration = isValidId(effectId) ? AudioEngine::getDuration(effectId) : 0.f;
        // An unknown (negative) or zero length would hand NaN, infinities or
        // negative shares to the progress bars; above 100 passes as computed.
        if (!(duration > 0.f) || !effectProgressCallback) return;
        // The listener may start or stop an effect itself, which replaces the
        // stored function while it runs.
        ProgressCallback listener = effectProgressCallback;
        listener(current / duration * 100.f);
        return;
    }
    case AudioEngine::AudioState::ERROR:
        // The engine no longer knows the effect: it has ended (or never started).
        stopEffect();
        return;
    default:
        return;
    }
}
