// The SDL2_mixer backend. Every sound is decoded completely into a Mix_Chunk and
// played on a channel of its own, so any number of sounds mix and a looping
// sound repeats without a gap. A sound has ended when its channel stops playing;
// this is checked whenever the sound is asked about (and before each new play,
// which frees the channels of ended sounds), so an ended sound reads as ERROR at
// once. SDL_mixer has no play position for chunks: the current time is the
// time since the start on a monotonic clock.
#include <SDL.h>
#include "platform/PathEncoding.h"
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "audio/AudioEngine.h"
#include "base/Log.h"

namespace fs = std::filesystem;

namespace cocos2d {
namespace experimental {

namespace {

// A sound file larger than this is refused without looking further.
constexpr std::uintmax_t kMaxSoundFileBytes = 64u * 1024u * 1024u;
// Sounds are decoded whole into the device's format; a longer sound (about 25
// minutes at 44.1 kHz stereo) is refused. The length is learnt before decoding,
// because a file with a tiny sample rate or a low bitrate would otherwise expand
// to gigabytes, and SDL's converter overflows on such sizes.
constexpr double kMaxDecodedBytes = 256.0 * 1024.0 * 1024.0;
// When a decoder cannot tell the length, only small files are decoded.
constexpr std::uintmax_t kMaxUnknownLengthFileBytes = 2u * 1024u * 1024u;
// Decoded sounds kept for replaying (clicks, right/wrong effects), in bytes.
constexpr std::size_t kCacheBudgetBytes = 64u * 1024u * 1024u;
constexpr int kInitialChannels = 16;
// A program that starts looping sounds and never stops them must not grow the
// mixer without bound.
constexpr int kMaxChannels = 1024;

using pathenc::toFsPath;
// Size and modification time identify the version of a file: lesson files are
// replaced while the program runs, and a replaced file must be decoded again.
struct FileStamp {
    std::uintmax_t size = 0;
    fs::file_time_type modified{};
    bool operator==(const FileStamp& o) const { return size == o.size && modified == o.modified; }
};

bool stampOf(const std::string& path, FileStamp& out)
{
    std::error_code ec;
    const fs::path p = toFsPath(path);
    out.size = fs::file_size(p, ec);
    if (ec) return false;
    out.modified = fs::last_write_time(p, ec);
    return !ec;
}

std::function<double()> steadyClock()
{
    return [] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
}

// Seconds of sound in `bytes` of PCM of the given format.
double pcmSeconds(std::uint64_t bytes, int frequency, SDL_AudioFormat format, int channels)
{
    const int frameBytes = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    if (frequency <= 0 || frameBytes <= 0) return -1.0;
    return static_cast<double>(bytes / static_cast<std::uint64_t>(frameBytes)) / frequency;
}

class MixerAudioBackend final : public AudioBackend {
public:
    MixerAudioBackend(std::function<double()> clock, bool silentOnly)
        : _clock(clock ? std::move(clock) : steadyClock()), _silentOnly(silentOnly)
    {
    }
    ~MixerAudioBackend() override { shutdown(); }

    bool play(int id, const std::string& requestedPath, const std::string& fullPath, bool loop,
              float volume) override
    {
        open();
        sweep();
        Sound sound;
        sound.loop = loop;
        std::string error;
        if (_mode == Mode::Silent) {
            sound.duration = wavSeconds(fullPath, error);
            if (sound.duration < 0.0) return refuse(requestedPath, error);
        } else {
            sound.chunk = chunkFor(fullPath, error);
            if (!sound.chunk) return refuse(requestedPath, error);
            sound.duration = pcmSeconds(sound.chunk->alen, _frequency, _format, _channels);
            sound.channel = freeChannel();
            if (sound.channel < 0) return refuse(requestedPath, "too many sounds at once");
            Mix_Volume(sound.channel, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
            if (Mix_PlayChannel(sound.channel, sound.chunk.get(), loop ? -1 : 0) < 0) {
                return refuse(requestedPath, Mix_GetError());
            }
            _channelOwner[sound.channel] = id;
        }
        sound.start = _clock();
        _sounds.emplace(id, std::move(sound));
        return true;
    }

    void stop(int id) override
    {
        auto it = _sounds.find(id);
        if (it == _sounds.end()) return;
        release(it);
    }

    void stopAll() override
    {
        while (!_sounds.empty()) release(_sounds.begin());
    }

    AudioState state(int id) override { return live(id) ? AudioState::PLAYING : AudioState::ERROR; }

    float currentTime(int id) override
    {
        const Sound* s = live(id);
        if (!s) return 0.0f;
        double t = _clock() - s->start;
        if (t < 0.0) t = 0.0;
        if (s->duration > 0.0) t = s->loop ? std::fmod(t, s->duration) : std::min(t, s->duration);
        return static_cast<float>(t);
    }

    float duration(int id) override
    {
        const Sound* s = live(id);
        return s ? static_cast<float>(s->duration) : -1.0f;
    }

    void shutdown() override
    {
        stopAll();
        _cache.clear();
        _cachedBytes = 0;
        if (_mode == Mode::Device || _mode == Mode::Dummy) {
            Mix_HaltChannel(-1);
            Mix_CloseAudio();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        _channelOwner.clear();
        _mode = Mode::Closed;
    }

    std::string name() const override
    {
        switch (_mode) {
        case Mode::Dummy: return "sdl2_mixer (dummy driver)";
        case Mode::Silent: return "silent";
        default: return _silentOnly ? "silent" : "sdl2_mixer";
        }
    }

private:
    enum class Mode { Closed, Device, Dummy, Silent };

    using ChunkPtr = std::shared_ptr<Mix_Chunk>;

    struct Sound {
        int channel = -1;
        ChunkPtr chunk;
        double start = 0.0;
        double duration = -1.0;
        bool loop = false;
    };

    struct CacheEntry {
        std::string path;
        FileStamp stamp;
        ChunkPtr chunk;
    };

    void open()
    {
        if (_mode != Mode::Closed) return;
        if (!_silentOnly) {
            if (openMixer(nullptr)) {
                _mode = Mode::Device;
                return;
            }
            const std::string reason = SDL_GetError();
            if (openMixer("dummy")) {
                _mode = Mode::Dummy;
                log("AudioEngine: no audio device (%s); sounds play silently", reason.c_str());
                return;
            }
            log("AudioEngine: no audio driver (%s); sounds are timed without output", reason.c_str());
        }
        _mode = Mode::Silent;
    }

    // Opens the mixer on the given SDL audio driver (null: SDL's own choice, which
    // honours SDL_AUDIODRIVER).
    bool openMixer(const char* driver)
    {
        if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
        bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (ok) {
            Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
            ok = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0 &&
                 Mix_QuerySpec(&_frequency, &_format, &_channels) != 0;
            if (!ok) {
                const std::string error = SDL_GetError();
                Mix_CloseAudio();
                Mix_Quit();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
                SDL_SetError("%s", error.c_str());
            }
        }
        if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!ok) return false;
        const int channels = Mix_AllocateChannels(kInitialChannels);
        _channelOwner.assign(static_cast<std::size_t>(channels > 0 ? channels : 0), -1);
        return true;
    }

    bool refuse(const std::string& path, const std::string& reason)
    {
        log("AudioEngine: cannot play \"%s\": %s", path.c_str(), reason.empty() ? "unknown error" : reason.c_str());
        return false;
    }

    // The sound if it is still playing; an ended sound is forgotten here.
    const Sound* live(int id)
    {
        auto it = _sounds.find(id);
        if (it == _sounds.end()) return nullptr;
        if (ended(it->second)) {
            release(it);
            return nullptr;
        }
        return &it->second;
    }

    bool ended(const Sound& s) const
    {
        if (s.channel >= 0) return Mix_Playing(s.channel) == 0;
        return !s.loop && _clock() - s.start >= s.duration;
    }

    void release(std::map<int, Sound>::iterator it)
    {
        const int channel = it->second.channel;
        if (channel >= 0) {
            // Halting waits for the mixer, so the chunk is no longer in use when
            // the last reference to it goes.
            Mix_HaltChannel(channel);
            if (static_cast<std::size_t>(channel) < _channelOwner.size()) _channelOwner[channel] = -1;
        }
        _sounds.erase(it);
    }

    void sweep()
    {
        for (auto it = _sounds.begin(); it != _sounds.end();) {
            auto next = std::next(it);
            if (ended(it->second)) release(it);
            it = next;
        }
    }

    // A channel no sound of ours holds, growing the mixer when all are taken. A
    // channel is only reused after its previous sound was released, so
    // Mix_Playing on a live sound's channel always speaks of that sound.
    int freeChannel()
    {
        for (std::size_t i = 0; i < _channelOwner.size(); ++i) {
            if (_channelOwner[i] < 0 && Mix_Playing(static_cast<int>(i)) == 0) return static_cast<int>(i);
        }
        const int current = static_cast<int>(_channelOwner.size());
        if (current >= kMaxChannels) return -1;
        const int wanted = std::min(kMaxChannels, std::max(kInitialChannels, current * 2));
        const int got = Mix_AllocateChannels(wanted);
        if (got <= current) return -1;
        _channelOwner.resize(static_cast<std::size_t>(got), -1);
        return current;
    }

    ChunkPtr chunkFor(const std::string& path, std::string& error)
    {
        FileStamp stamp;
        if (!stampOf(path, stamp)) {
            error = "the file cannot be read";
            return nullptr;
        }
        for (auto it = _cache.begin(); it != _cache.end(); ++it) {
            if (it->path != path) continue;
            if (it->stamp == stamp) {
                _cache.splice(_cache.begin(), _cache, it);
                return it->chunk;
            }
            _cachedBytes -= it->chunk->alen;
            _cache.erase(it);
            break;
        }
        if (stamp.size > kMaxSoundFileBytes) {
            error = "the file is too large";
            return nullptr;
        }
        if (!lengthAcceptable(path, stamp.size, error)) return nullptr;
        Mix_Chunk* raw = Mix_LoadWAV(path.c_str());
        if (!raw) {
            error = Mix_GetError();
            return nullptr;
        }
        ChunkPtr chunk(raw, [](Mix_Chunk* c) { Mix_FreeChunk(c); });
        // An empty chunk would never finish a loop (SDL_mixer spins on it).
        const Uint32 frameBytes = static_cast<Uint32>(_channels) * (SDL_AUDIO_BITSIZE(_format) / 8);
        if (chunk->alen < frameBytes || frameBytes == 0) {
            error = "the file holds no sound";
            return nullptr;
        }
        _cache.push_front(CacheEntry{path, stamp, chunk});
        _cachedBytes += chunk->alen;
        // Playing sounds hold their own reference: evicting only drops the cache's.
        while (_cachedBytes > kCacheBudgetBytes && !_cache.empty()) {
            _cachedBytes -= _cache.back().chunk->alen;
            _cache.pop_back();
        }
        return chunk;
    }

    // Opens the file as a stream, which reads its headers without decoding it, to
    // learn its length.
    bool lengthAcceptable(const std::string& path, std::uintmax_t fileBytes, std::string& error) const
    {
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        if (!music) {
            error = Mix_GetError();
            return false;
        }
        const double seconds = Mix_MusicDuration(music);
        Mix_FreeMusic(music);
        const double bytesPerSecond =
            static_cast<double>(_frequency) * _channels * static_cast<double>(SDL_AUDIO_BITSIZE(_format) / 8);
        if (seconds >= 0.0 ? seconds * bytesPerSecond > kMaxDecodedBytes : fileBytes > kMaxUnknownLengthFileBytes) {
            error = "the sound is too long";
            return false;
        }
        return true;
    }

    // Length of a WAV file decoded without any audio device; -1 when it cannot be
    // decoded.
    static double wavSeconds(const std::string& path, std::string& error)
    {
        FileStamp stamp;
        if (!stampOf(path, stamp) || stamp.size > kMaxSoundFileBytes) {
            error = "the file cannot be read or is too large";
            return -1.0;
        }
        SDL_AudioSpec spec;
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &length)) {
            error = SDL_GetError();
            return -1.0;
        }
        SDL_FreeWAV(buffer);
        const double seconds = pcmSeconds(length, spec.freq, spec.format, spec.channels);
        if (!(seconds > 0.0)) {
            error = "the file holds no sound";
            return -1.0;
        }
        return seconds;
    }

    std::function<double()> _clock;
    const bool _silentOnly;
    Mode _mode = Mode::Closed;
    int _frequency = 0;
    Uint16 _format = 0;
    int _channels = 0;
    std::map<int, Sound> _sounds;
    std::vector<int> _channelOwner;
    std::list<CacheEntry> _cache;
    std::size_t _cachedBytes = 0;
};

} // namespace

std::unique_ptr<AudioBackend> createMixerAudioBackend(std::function<double()> clock)
{
    return std::make_unique<MixerAudioBackend>(std::move(clock), false);
}

std::unique_ptr<AudioBackend> createSilentAudioBackend(std::function<double()> clock)
{
    return std::make_unique<MixerAudioBackend>(std::move(clock), true);
}

} // namespace experimental
} // namespace cocos2d
