// The SDL2_mixer backend. Starting a sound never decodes it on the calling
// thread, so a long file starts as fast as a click:
//
// - A looping sound (the background music) streams on SDL_mixer's music channel
//   when that channel is free: Mix_LoadMUS reads the file's headers, the mixer
//   decodes as it plays, and nothing of it is held decoded.
// - Every other sound plays on a mixer channel of its own from a sound decoded
//   whole (a Mix_Chunk), so any number of them mix and a looping one repeats
//   without a gap. Decoded sounds are kept by path and file version for the
//   next play (clicks, right/wrong feedback); a sound not decoded yet gets its
//   channel and its length (read from the file's headers) at once, and a
//   decoding thread decodes it and starts it on that channel. Until then it
//   reads as PLAYING at time 0; its clock starts when it reaches the mixer. A
//   sound stopped before that leaves its decode running only if the result is
//   small enough to be kept.
//
// The file's headers are read on the calling thread (a fraction of a
// millisecond whatever the length), so a file that cannot be played is refused
// at once. A file whose headers pass but whose decoding fails reads as ended
// from then on, and is logged by the next call on the main thread.
//
// A sound has ended when its channel stops playing; this is checked whenever
// the sound is asked about (and before each new play, which frees the channels
// of ended sounds), so an ended sound reads as ERROR at once. SDL_mixer has no
// play position for chunks (and a wrong one for resampled WAV music): the
// current time is the time since the start on a monotonic clock.
#include <SDL.h>
#include "platform/PathEncoding.h"
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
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
// minutes at 44.1 kHz stereo) is refused, streamed or not. The length is learnt
// from the headers before decoding, because a file with a tiny sample rate or a
// low bitrate would otherwise expand to gigabytes, and SDL's converter
// overflows on such sizes.
constexpr double kMaxDecodedBytes = 256.0 * 1024.0 * 1024.0;
// When a decoder cannot tell the length, only small files are played.
constexpr std::uintmax_t kMaxUnknownLengthFileBytes = 2u * 1024u * 1024u;
// Decoded sounds kept for replaying (clicks, right/wrong effects), in bytes. One
// sound may take a quarter of it (about 95 s of 44.1 kHz stereo), so a long
// voice-over does not push out every short sound.
constexpr std::size_t kCacheBudgetBytes = 64u * 1024u * 1024u;
constexpr std::size_t kMaxCachedSoundBytes = kCacheBudgetBytes / 4;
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

// A file reader that reads nothing more once `cancelled` is set, so a decoder
// working on it comes to the end of its input at once.
SDL_RWops* inner(SDL_RWops* rw)
{
    return static_cast<SDL_RWops*>(rw->hidden.unknown.data1);
}

bool readerCancelled(SDL_RWops* rw)
{
    return static_cast<const std::atomic<bool>*>(rw->hidden.unknown.data2)->load(std::memory_order_relaxed);
}

Sint64 SDLCALL guardedSize(SDL_RWops* rw)
{
    return SDL_RWsize(inner(rw));
}

Sint64 SDLCALL guardedSeek(SDL_RWops* rw, Sint64 offset, int whence)
{
    return SDL_RWseek(inner(rw), offset, whence);
}

size_t SDLCALL guardedRead(SDL_RWops* rw, void* to, size_t size, size_t count)
{
    if (readerCancelled(rw)) return 0;
    return SDL_RWread(inner(rw), to, size, count);
}

size_t SDLCALL guardedWrite(SDL_RWops*, const void*, size_t, size_t)
{
    return 0;
}

int SDLCALL guardedClose(SDL_RWops* rw)
{
    const int result = SDL_RWclose(inner(rw));
    SDL_FreeRW(rw);
    return result;
}

SDL_RWops* openCancellable(const std::string& path, const std::atomic<bool>& cancelled)
{
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) return nullptr;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        SDL_RWclose(file);
        return nullptr;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = file;
    rw->hidden.unknown.data2 = const_cast<std::atomic<bool>*>(&cancelled);
    rw->size = guardedSize;
    rw->seek = guardedSeek;
    rw->read = guardedRead;
    rw->write = guardedWrite;
    rw->close = guardedClose;
    return rw;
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
        std::lock_guard<std::mutex> lock(_mutex);
        open();
        reportFailures();
        sweep();
        Sound sound;
        sound.loop = loop;
        std::string error;
        if (_mode == Mode::Silent) {
            sound.duration = wavSeconds(fullPath, error);
            if (sound.duration < 0.0) return refuse(requestedPath, error);
            sound.start = _clock();
            _sounds.emplace(id, std::move(sound));
            return true;
        }

        FileStamp stamp;
        if (!stampOf(fullPath, stamp)) return refuse(requestedPath, "the file cannot be read");
        if (ChunkPtr cached = cachedChunk(fullPath, stamp)) {
            if (!reserveChannel(id, sound, volume, error)) return refuse(requestedPath, error);
            if (!startChunk(sound, cached, error)) {
                _channelOwner[sound.channel] = -1;
                return refuse(requestedPath, error);
            }
            _sounds.emplace(id, std::move(sound));
            return true;
        }
        if (stamp.size == 0) return refuse(requestedPath, "the file is empty");
        if (stamp.size > kMaxSoundFileBytes) return refuse(requestedPath, "the file is too large");
        MusicPtr stream = openStream(fullPath, stamp.size, sound.duration, error);
        if (!stream) return refuse(requestedPath, error);

        if (loop && _musicOwner < 0) {
            Mix_VolumeMusic(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
            if (Mix_PlayMusic(stream.get(), -1) < 0) return refuse(requestedPath, Mix_GetError());
            sound.music = std::move(stream);
            sound.start = _clock();
            _musicOwner = id;
            _sounds.emplace(id, std::move(sound));
            return true;
        }
        stream.reset();
        if (!reserveChannel(id, sound, volume, error)) return refuse(requestedPath, error);
        sound.decode = decodeFor(fullPath, requestedPath, stamp, sound.duration);
        sound.decode->waiters.push_back(id);
        _sounds.emplace(id, std::move(sound));
        return true;
    }

    void stop(int id) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        reportFailures();
        auto it = _sounds.find(id);
        if (it == _sounds.end()) return;
        release(it);
    }

    void stopAll() override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        reportFailures();
        releaseAll();
    }

    AudioState state(int id) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        reportFailures();
        return live(id) ? AudioState::PLAYING : AudioState::ERROR;
    }

    float currentTime(int id) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        reportFailures();
        const Sound* s = live(id);
        if (!s || s->decode) return 0.0f;
        double t = _clock() - s->start;
        if (t < 0.0) t = 0.0;
        if (s->duration > 0.0) t = s->loop ? std::fmod(t, s->duration) : std::min(t, s->duration);
        return static_cast<float>(t);
    }

    float duration(int id) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        reportFailures();
        const Sound* s = live(id);
        return s ? static_cast<float>(s->duration) : -1.0f;
    }

    void shutdown() override
    {
        // The decoding thread is stopped first: a decode in progress reads no
        // more of its file and ends, and no sound is started any more.
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = true;
            for (const auto& job : _decodes) job->cancelled = true;
        }
        _wake.notify_all();
        if (_decoder.joinable()) _decoder.join();

        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = false;
        _decodes.clear();
        reportFailures();
        releaseAll();
        _cache.clear();
        _cachedBytes = 0;
        if (_mode == Mode::Device || _mode == Mode::Dummy) {
            Mix_HaltMusic();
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
    struct FreeMusic {
        void operator()(Mix_Music* m) const { Mix_FreeMusic(m); }
    };
    using MusicPtr = std::unique_ptr<Mix_Music, FreeMusic>;

    // A file being decoded for the sounds waiting on it.
    struct Decode {
        std::string path;       // as resolved
        std::string shownPath;  // as first asked for, for the log
        FileStamp stamp;
        std::vector<int> waiters;
        // Small enough to be kept once decoded: such a decode goes on when no
        // sound waits any more, for the next play.
        bool keep = false;
        bool taken = false;  // the decoding thread works on it
        // Set at shutdown, and when no sound waits any more for one not kept.
        std::atomic<bool> cancelled{false};
    };

    struct Sound {
        // One of: streaming on the music channel, waiting for its decode, playing
        // a decoded chunk on `channel`, timed without a device (silent mode), or
        // failed to decode (reads as ended).
        MusicPtr music;
        std::shared_ptr<Decode> decode;
        ChunkPtr chunk;
        int channel = -1;
        bool failed = false;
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

    // Decodes that failed on the decoding thread, logged from the calling one.
    void reportFailures()
    {
        if (_failures.empty()) return;
        std::vector<std::string> failures;
        failures.swap(_failures);
        for (const std::string& line : failures) log("%s", line.c_str());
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
        if (s.failed) return true;
        if (s.decode) return false;
        if (s.music) return Mix_PlayingMusic() == 0;
        if (s.channel >= 0) return Mix_Playing(s.channel) == 0;
        return !s.loop && _clock() - s.start >= s.duration;
    }

    void release(std::map<int, Sound>::iterator it)
    {
        Sound& s = it->second;
        if (s.music) {
            Mix_HaltMusic();
            _musicOwner = -1;
        }
        if (s.decode) {
            std::vector<int>& waiters = s.decode->waiters;
            waiters.erase(std::remove(waiters.begin(), waiters.end(), it->first), waiters.end());
            if (waiters.empty() && !s.decode->keep) s.decode->cancelled = true;
        }
        if (s.channel >= 0) {
            // Halting waits for the mixer, so the chunk is no longer in use when
            // the last reference to it goes.
            Mix_HaltChannel(s.channel);
            if (static_cast<std::size_t>(s.channel) < _channelOwner.size()) _channelOwner[s.channel] = -1;
        }
        _sounds.erase(it);
    }

    void releaseAll()
    {
        while (!_sounds.empty()) release(_sounds.begin());
    }

    void sweep()
    {
        for (auto it = _sounds.begin(); it != _sounds.end();) {
            auto next = std::next(it);
            if (ended(it->second)) release(it);
            it = next;
        }
    }

    bool reserveChannel(int id, Sound& sound, float volume, std::string& error)
    {
        sound.channel = freeChannel();
        if (sound.channel < 0) {
            error = "too many sounds at once";
            return false;
        }
        Mix_Volume(sound.channel, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
        _channelOwner[sound.channel] = id;
        return true;
    }

    // Plays the decoded sound on the sound's channel, from now.
    bool startChunk(Sound& sound, const ChunkPtr& chunk, std::string& error)
    {
        if (Mix_PlayChannel(sound.channel, chunk.get(), sound.loop ? -1 : 0) < 0) {
            error = Mix_GetError();
            return false;
        }
        sound.chunk = chunk;
        sound.duration = pcmSeconds(chunk->alen, _frequency, _format, _channels);
        sound.start = _clock();
        return true;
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

    ChunkPtr cachedChunk(const std::string& path, const FileStamp& stamp)
    {
        for (auto it = _cache.begin(); it != _cache.end(); ++it) {
            if (it->path != path) continue;
            if (it->stamp == stamp) {
                _cache.splice(_cache.begin(), _cache, it);
                return it->chunk;
            }
            _cachedBytes -= it->chunk->alen;
            _cache.erase(it);
            return nullptr;
        }
        return nullptr;
    }

    void remember(const std::string& path, const FileStamp& stamp, const ChunkPtr& chunk)
    {
        if (chunk->alen > kMaxCachedSoundBytes) return;
        for (auto it = _cache.begin(); it != _cache.end(); ++it) {
            if (it->path != path) continue;
            _cachedBytes -= it->chunk->alen;
            _cache.erase(it);
            break;
        }
        _cache.push_front(CacheEntry{path, stamp, chunk});
        _cachedBytes += chunk->alen;
        // Playing sounds hold their own reference: evicting only drops the cache's.
        while (_cachedBytes > kCacheBudgetBytes && !_cache.empty()) {
            _cachedBytes -= _cache.back().chunk->alen;
            _cache.pop_back();
        }
    }

    // Decoded bytes per second of sound in the device's format.
    double bytesPerSecond() const
    {
        return static_cast<double>(_frequency) * _channels * static_cast<double>(SDL_AUDIO_BITSIZE(_format) / 8);
    }

    // Opens the file as a stream, which reads its headers without decoding it, and
    // checks its length: the stream, with `seconds` set (-1 when the decoder
    // cannot tell), or null with `error` set.
    MusicPtr openStream(const std::string& path, std::uintmax_t fileBytes, double& seconds, std::string& error) const
    {
        MusicPtr music(Mix_LoadMUS(path.c_str()));
        if (!music) {
            error = Mix_GetError();
            return nullptr;
        }
        seconds = Mix_MusicDuration(music.get());
        if (seconds < 0.0) seconds = -1.0;
        if (seconds >= 0.0 ? seconds * bytesPerSecond() > kMaxDecodedBytes : fileBytes > kMaxUnknownLengthFileBytes) {
            error = "the sound is too long";
            return nullptr;
        }
        if (seconds == 0.0) {
            error = "the file holds no sound";
            return nullptr;
        }
        return music;
    }

    // The decode of this file version that sounds can still wait for, or a new one
    // handed to the decoding thread. Smaller files are decoded first.
    std::shared_ptr<Decode> decodeFor(const std::string& path, const std::string& shownPath, const FileStamp& stamp,
                                      double seconds)
    {
        for (const auto& job : _decodes) {
            if (job->path == path && job->stamp == stamp && !job->cancelled) return job;
        }
        auto job = std::make_shared<Decode>();
        job->path = path;
        job->shownPath = shownPath;
        job->stamp = stamp;
        // An unknown length comes only with a small file.
        job->keep = seconds < 0.0 || seconds * bytesPerSecond() <= static_cast<double>(kMaxCachedSoundBytes);
        _decodes.push_back(job);
        if (!_decoder.joinable()) _decoder = std::thread(&MixerAudioBackend::decodeLoop, this);
        _wake.notify_one();
        return job;
    }

    void decodeLoop()
    {
        // SDL keeps an error text per thread and frees it only for threads of its
        // own making.
        struct ReleaseSdlThreadState {
            ~ReleaseSdlThreadState() { SDL_TLSCleanup(); }
        } releaseAtExit;
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            std::shared_ptr<Decode> job;
            _wake.wait(lock, [this, &job] {
                if (_stopping) return true;
                for (const auto& candidate : _decodes) {
                    if (candidate->taken) continue;
                    if (!job || candidate->stamp.size < job->stamp.size) job = candidate;
                }
                return job != nullptr;
            });
            if (_stopping) return;
            job->taken = true;
            lock.unlock();
            std::string error;
            ChunkPtr chunk = job->cancelled ? nullptr : decode(*job, error);
            lock.lock();
            finish(job, chunk, error);
        }
    }

    // On the decoding thread, without the lock: the whole file in the device's
    // format, or null with `error` set (empty when the decode was cancelled).
    ChunkPtr decode(const Decode& job, std::string& error) const
    {
        SDL_RWops* file = openCancellable(job.path, job.cancelled);
        Mix_Chunk* raw = file ? Mix_LoadWAV_RW(file, 1) : nullptr;
        if (!raw) {
            error = job.cancelled ? "" : Mix_GetError();
            return nullptr;
        }
        ChunkPtr chunk(raw, [](Mix_Chunk* c) { Mix_FreeChunk(c); });
        if (job.cancelled) return nullptr;
        // An empty chunk would never finish a loop (SDL_mixer spins on it).
        const Uint32 frameBytes = static_cast<Uint32>(_channels) * (SDL_AUDIO_BITSIZE(_format) / 8);
        if (chunk->alen < frameBytes || frameBytes == 0) {
            error = "the file holds no sound";
            return nullptr;
        }
        return chunk;
    }

    // On the decoding thread, with the lock: starts the waiting sounds.
    void finish(const std::shared_ptr<Decode>& job, const ChunkPtr& chunk, const std::string& error)
    {
        _decodes.erase(std::remove(_decodes.begin(), _decodes.end(), job), _decodes.end());
        if (_stopping || job->cancelled) return;
        if (chunk) remember(job->path, job->stamp, chunk);
        for (int id : job->waiters) {
            auto it = _sounds.find(id);
            if (it == _sounds.end() || it->second.decode != job) continue;
            Sound& sound = it->second;
            sound.decode.reset();
            std::string playError = error;
            if (!chunk || !startChunk(sound, chunk, playError)) {
                sound.failed = true;
                _failures.push_back("AudioEngine: cannot play \"" + job->shownPath +
                                    "\": " + (playError.empty() ? "unknown error" : playError));
            }
        }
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

    // Called on the decoding thread too (when a decoded sound starts).
    std::function<double()> _clock;
    const bool _silentOnly;
    Mode _mode = Mode::Closed;
    int _frequency = 0;
    Uint16 _format = 0;
    int _channels = 0;

    // Guards everything below; the decoding thread holds it only between decodes.
    std::mutex _mutex;
    std::map<int, Sound> _sounds;
    std::vector<int> _channelOwner;
    int _musicOwner = -1;
    std::list<CacheEntry> _cache;
    std::size_t _cachedBytes = 0;
    std::vector<std::shared_ptr<Decode>> _decodes;
    std::vector<std::string> _failures;
    bool _stopping = false;
    std::condition_variable _wake;
    std::thread _decoder;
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
