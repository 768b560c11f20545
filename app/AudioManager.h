// The program's two sound channels over the engine's audio engine: one looping
// background music that is never restarted while it plays, and one effect
// channel (clicks, voice-overs, feedback) where a new effect always stops the
// previous one. The current effect's progress can be reported to one listener.
#pragma once

#include <functional>
#include <string>

#include "cocos2d.h"

class AudioManager : public cocos2d::Ref {
public:
    using ProgressCallback = std::function<void(float percent)>;

    // Created on first use, kept until the process ends. The first call starts the
    // progress poll: update every 0.1 s on the director's scheduler, never paused
    // and tied to no scene.
    static AudioManager* getInstance();
    bool init();

    // Stops the current effect (its listener gets no further calls), then plays
    // `path` on the effect channel; `progress` (may be empty) becomes the listener.
    void playEffect(const std::string& path, const ProgressCallback& progress = nullptr, bool loop = false,
                    float volume = 1.0f);
    // Stops the current effect and drops its listener; nothing when none plays.
    void stopEffect();
    // Starts `path` as looping music at full volume, only when no music plays: a
    // running music is never restarted or replaced.
    void playMusic(const std::string& path);
    void stopMusic();

    // The progress poll: while the effect plays and its length is known (> 0), the
    // listener gets current time / length * 100 (not clamped); once the engine no
    // longer knows the effect (it ended), the channel is freed and the listener
    // dropped without a final call.
    void update(float dt);

    // Audio id of the looping music; INVALID_AUDIO_ID when none.
    int musicId = cocos2d::experimental::AudioEngine::INVALID_AUDIO_ID;
    // Audio id of the current effect; INVALID_AUDIO_ID when none.
    int effectId = cocos2d::experimental::AudioEngine::INVALID_AUDIO_ID;
    // Listener of the current effect's progress in percent; may be empty.
    ProgressCallback effectProgressCallback;

private:
    AudioManager() = default;
};
