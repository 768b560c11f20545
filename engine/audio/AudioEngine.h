// Sound playback: any number of sounds mixed at once, each under an id that is
// never reused in a run. The engine never pauses or stops a sound by itself
// (minimising the window or stopping the director leaves sounds playing).
//
// The work is done by a backend chosen at run time: by default SDL2_mixer (the
// audio device is opened on the first play; without a device it falls back to
// SDL's "dummy" driver, and without that to a silent backend that keeps the
// timing), or a scripted one for tests (NullAudioBackend.h).
//
// Starting a sound reads only the file's headers, whatever its length: a looping
// sound streams on SDL_mixer's music channel while that is free, the others are
// decoded on a thread of the engine (and kept for the next play) and start on
// their own channel when decoded.
#pragma once

#include <functional>
#include <memory>
#include <string>

// <windows.h> defines ERROR as a macro, which would break AudioState::ERROR.
#if defined(_WIN32) && defined(ERROR)
#undef ERROR
#endif

namespace cocos2d {
namespace experimental {

class AudioBackend;

class AudioEngine {
public:
    enum class AudioState { ERROR = -1, INITIALIZING, PLAYING, PAUSED };

    static constexpr int INVALID_AUDIO_ID = -1;

    // Starts a sound. The path goes through the search paths. An empty or missing
    // path, or a file whose headers cannot be read as a sound, gives
    // INVALID_AUDIO_ID at once; otherwise a new id >= 0, PLAYING at once (its
    // current time stays 0 until it is heard). A file that then fails to decode
    // reads as ended. `profile` is accepted and ignored.
    static int play2d(const std::string& filePath, bool loop = false, float volume = 1.0f,
                      const void* profile = nullptr);
    // Stops at once; the id becomes unknown. Unknown ids are ignored.
    static void stop(int audioID);
    static void stopAll();

    // ERROR for an unknown id, which is what a sound becomes once it has ended.
    // PLAYING while it plays; looping sounds stay PLAYING until stopped.
    static AudioState getState(int audioID);
    // Seconds played (0 for an unknown id); a looping sound restarts from 0.
    static float getCurrentTime(int audioID);
    // Total seconds, or -1 while unknown (and for an unknown id).
    static float getDuration(int audioID);

    // Stops every sound and releases the backend's device; a later play2d opens
    // it again. Ids are still never reused. Application::run calls it at
    // shutdown, before the window closes.
    static void end();

    // ---- backend switch (layer) ----
    // Replaces the backend; the previous one is shut down first. Null restores
    // the default SDL2_mixer backend, created on next use.
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    // The backend in use (the default one is created by this call if needed).
    static AudioBackend* getBackend();
};

// What a backend does for the engine. The engine resolves paths and hands out
// ids; a backend plays a file under a given id and answers for the ids it
// accepted. Calls come from the main thread only.
class AudioBackend {
public:
    using AudioState = AudioEngine::AudioState;

    virtual ~AudioBackend() = default;

    // Starts the sound under `id`. `requestedPath` is the path as given to play2d,
    // `fullPath` the file it resolved to. False when the file cannot be played;
    // the engine then returns INVALID_AUDIO_ID.
    virtual bool play(int id, const std::string& requestedPath, const std::string& fullPath, bool loop,
                      float volume) = 0;
    // Stops the sound at once and forgets the id; unknown ids are ignored.
    virtual void stop(int id) = 0;
    virtual void stopAll() = 0;
    // ERROR for an unknown or ended id.
    virtual AudioState state(int id) = 0;
    virtual float currentTime(int id) = 0;
    // -1 while unknown.
    virtual float duration(int id) = 0;
    // Stops everything and releases the device; the backend may be used again.
    virtual void shutdown() = 0;
    // A short name for diagnostics: "sdl2_mixer", "sdl2_mixer (dummy driver)",
    // "silent", "null".
    virtual std::string name() const = 0;
};

// The SDL2_mixer backend used by the program. `clock` gives monotonic seconds for
// the current time of sounds; empty uses std::chrono::steady_clock. It is also
// called on the engine's decoding thread.
std::unique_ptr<AudioBackend> createMixerAudioBackend(std::function<double()> clock = {});
// A backend without any audio device: WAV files are decoded with SDL to learn
// their length (other formats cannot be decoded and fail); sounds are then
// PLAYING until that time has passed on `clock`. This is what the SDL2_mixer
// backend turns into when no audio driver at all can be opened.
std::unique_ptr<AudioBackend> createSilentAudioBackend(std::function<double()> clock = {});

} // namespace experimental
} // namespace cocos2d
