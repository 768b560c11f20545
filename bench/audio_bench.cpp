// What starting a sound costs the main thread: AudioEngine::play2d against the
// plain SDL_mixer way of starting a streamed sound (Mix_LoadMUS + Mix_PlayMusic)
// of the same file, for 1 s, 8 s and 120 s of 44.1 kHz stereo, in one run.
//
// Each round times, for every length and in alternating order:
//   music   play2d(new name, loop)       the looping background (AudioManager::playMusic),
//                                        of a file not played before
//   plain   Mix_LoadMUS + Mix_PlayMusic  the baseline, also of a name not opened before
//   first   play2d(new name, no loop)    an effect never played before (a fresh hard link
//                                        of the file, so no cache can answer)
//   replay  play2d(file, no loop)        an effect played before (the engine keeps decoded
//                                        sounds up to 16 MB: the 120 s one is decoded again)
// and, for "first", how long after the call the sound's clock starts running
// (when it is heard). Every sound is stopped outside the timed part.
//
// The files are MP3 written with libsndfile when the benchmark was built with it;
// otherwise WAV files (said in the output). The audio device is SDL's dummy driver
// unless SDL_AUDIODRIVER says otherwise.
//
//   audio_bench [rounds]      (default 21, after 3 warm-up rounds)
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#ifdef CLASSBRIDGE_HAVE_SNDFILE
#include <sndfile.h>
#endif

#include "audio/AudioEngine.h"
#include "platform/FileUtils.h"

namespace fs = std::filesystem;
using cocos2d::experimental::AudioEngine;

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr int kWarmUpRounds = 3;
const double kLengths[] = {1.0, 8.0, 120.0};

double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A tone with a little noise, so an encoder has something to work on.
void fillFrames(std::vector<std::int16_t>& out, long first, long count)
{
    out.resize(static_cast<std::size_t>(count) * 2);
    std::uint32_t seed = static_cast<std::uint32_t>(first) * 2654435761u + 1u;
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(first + i) / kRate;
        seed = seed * 1103515245u + 12345u;
        const int noise = static_cast<int>((seed >> 16) % 1200) - 600;
        out[2 * i] = static_cast<std::int16_t>(6000 * std::sin(2 * kPi * 440 * t) + noise);
        out[2 * i + 1] = static_cast<std::int16_t>(6000 * std::sin(2 * kPi * 660 * t) + noise);
    }
}

#ifdef CLASSBRIDGE_HAVE_SNDFILE
bool writeSound(const std::string& path, double seconds)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "audio_bench: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    int mode = SF_BITRATE_MODE_CONSTANT;
    sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    double level = 0.5;  // 160 kbit/s
    sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    const long frames = std::lround(seconds * kRate);
    std::vector<std::int16_t> block;
    for (long done = 0; done < frames;) {
        const long n = std::min(8192L, frames - done);
        fillFrames(block, done, n);
        sf_writef_short(file, block.data(), n);
        done += n;
    }
    sf_close(file);
    return true;
}
const char* const kFormat = "MP3 (160 kbit/s CBR, written with libsndfile)";
const char* const kExtension = ".mp3";
#else
bool writeSound(const std::string& path, double seconds)
{
    const std::uint32_t frames = static_cast<std::uint32_t>(std::lround(seconds * kRate));
    std::ofstream out(path, std::ios::binary);
    auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    out.write("RIFF", 4);
    put(36 + frames * 4, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(kRate, 4);
    put(kRate * 4, 4);
    put(4, 2);
    put(16, 2);
    out.write("data", 4);
    put(frames * 4, 4);
    std::vector<std::int16_t> block;
    for (long done = 0; done < static_cast<long>(frames);) {
        const long n = std::min(8192L, static_cast<long>(frames) - done);
        fillFrames(block, done, n);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 2));
        done += n;
    }
    return static_cast<bool>(out);
}
const char* const kFormat = "WAV (16-bit PCM; built without libsndfile, so no MP3 could be written)";
const char* const kExtension = ".wav";
#endif

struct Samples {
    std::vector<double> ms;
    double median() const { return quantile(0.5); }
    double p95() const { return quantile(0.95); }
    double quantile(double q) const
    {
        if (ms.empty()) return 0.0;
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        const std::size_t i = static_cast<std::size_t>(std::ceil(q * v.size())) - 1;
        return v[std::min(i, v.size() - 1)];
    }
};

struct Figures {
    Samples music, plain, first, replay, firstHeard;
};

int timedPlay(const std::string& path, bool loop, Samples* into)
{
    const double start = now();
    const int id = AudioEngine::play2d(path, loop, 1.0f);
    const double took = now() - start;
    if (into) into->ms.push_back(took * 1e3);
    if (id == AudioEngine::INVALID_AUDIO_ID) {
        std::fprintf(stderr, "audio_bench: play2d refused %s\n", path.c_str());
        std::exit(1);
    }
    return id;
}

void timedPlain(const std::string& path, Samples* into)
{
    const double start = now();
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    const int played = music ? Mix_PlayMusic(music, -1) : -1;
    const double took = now() - start;
    if (!music || played < 0) {
        std::fprintf(stderr, "audio_bench: SDL_mixer cannot stream %s: %s\n", path.c_str(), Mix_GetError());
        std::exit(1);
    }
    if (into) into->ms.push_back(took * 1e3);
    Mix_HaltMusic();
    Mix_FreeMusic(music);
}

// The time from the start of play2d until the sound's clock runs, which the
// engine starts when the sound reaches the mixer.
void firstPlay(const std::string& path, Samples* start, Samples* heard)
{
    const double called = now();
    const int id = timedPlay(path, false, start);
    double heardAfter = -1.0;
    while (now() - called < 5.0) {
        if (AudioEngine::getCurrentTime(id) > 0.0f) {
            heardAfter = now() - called;
            break;
        }
        SDL_Delay(0);
    }
    if (heard) heard->ms.push_back(heardAfter < 0.0 ? 5000.0 : heardAfter * 1e3);
    AudioEngine::stop(id);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
#ifdef _WIN32
    if (!std::getenv("SDL_AUDIODRIVER")) _putenv_s("SDL_AUDIODRIVER", "dummy");
#else
    setenv("SDL_AUDIODRIVER", "dummy", 0);
#endif

    std::error_code ec;
    const fs::path dir = fs::temp_directory_path() / ("audio_bench_" + std::to_string(static_cast<long>(now())));
    fs::create_directories(dir, ec);
    std::printf("audio_bench: %s, %d Hz stereo, in %s\n", kFormat, kRate, dir.string().c_str());
    std::vector<std::string> files;
    for (double seconds : kLengths) {
        const std::string path = (dir / ("tone_" + std::to_string(static_cast<int>(seconds)) + "s" + kExtension)).string();
        const double start = now();
        if (!writeSound(path, seconds)) return 1;
        std::printf("  wrote %-5.0f s: %8ju bytes in %.1f s\n", seconds, static_cast<std::uintmax_t>(fs::file_size(path)),
                    now() - start);
        files.push_back(path);
    }
    // A fresh name per first play: the same file under another path.
    auto freshName = [&dir](const char* use, std::size_t length, int round, const std::string& source) {
        const fs::path link =
            dir / (std::string(use) + "_" + std::to_string(length) + "_" + std::to_string(round) + kExtension);
        std::error_code linkError;
        fs::create_hard_link(source, link, linkError);
        if (linkError) fs::copy_file(source, link, fs::copy_options::overwrite_existing, linkError);
        return link.string();
    };

    // Opens the device, and leaves each file played once for the replays.
    for (const std::string& path : files) AudioEngine::stop(timedPlay(path, false, nullptr));
    std::printf("  backend: %s\n", AudioEngine::getBackend()->name().c_str());

    std::vector<Figures> figures(files.size());
    for (int round = 0; round < kWarmUpRounds + rounds; ++round) {
        const bool measured = round >= kWarmUpRounds;
        for (std::size_t i = 0; i < files.size(); ++i) {
            Figures& f = figures[i];
            const std::string& path = files[i];
            const std::string freshMusic = freshName("music", i, round, path);
            const std::string freshPlain = freshName("plain", i, round, path);
            const std::string fresh = freshName("first", i, round, path);
            auto music = [&] { AudioEngine::stop(timedPlay(freshMusic, true, measured ? &f.music : nullptr)); };
            auto plain = [&] { timedPlain(freshPlain, measured ? &f.plain : nullptr); };
            auto first = [&] { firstPlay(fresh, measured ? &f.first : nullptr, measured ? &f.firstHeard : nullptr); };
            auto replay = [&] { AudioEngine::stop(timedPlay(path, false, measured ? &f.replay : nullptr)); };
            // A pause after each part, so that no part is timed right after another
            // part's work (the decoding thread's, or the wait for it).
            auto settle = [] { SDL_Delay(3); };
            if (round % 2 == 0) {
                music(), settle(), plain(), settle(), first(), settle(), replay(), settle();
            } else {
                replay(), settle(), first(), settle(), plain(), settle(), music(), settle();
            }
        }
    }
    AudioEngine::end();

    std::printf("\nmain-thread time of one start, ms over %d rounds (median / p95); ratio = engine median / plain "
                "median\n",
                rounds);
    std::printf("%7s | %17s | %17s | %6s | %17s | %6s | %17s | %6s | %17s\n", "length", "plain LoadMUS+Play",
                "play2d music", "ratio", "play2d first", "ratio", "play2d replay", "ratio", "first heard after");
    bool withinGoal = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Figures& f = figures[i];
        const double base = f.plain.median();
        auto cell = [](const Samples& s) {
            char text[48];
            std::snprintf(text, sizeof text, "%7.3f / %7.3f", s.median(), s.p95());
            return std::string(text);
        };
        std::printf("%5.0f s | %s | %s | %6.2f | %s | %6.2f | %s | %6.2f | %s\n", kLengths[i], cell(f.plain).c_str(),
                    cell(f.music).c_str(), f.music.median() / base, cell(f.first).c_str(), f.first.median() / base,
                    cell(f.replay).c_str(), f.replay.median() / base, cell(f.firstHeard).c_str());
        for (const Samples* s : {&f.music, &f.first, &f.replay}) withinGoal = withinGoal && s->p95() <= 2.0;
    }
    std::printf("goal: every start <= 2 ms on the main thread (p95): %s\n", withinGoal ? "met" : "NOT met");

    fs::remove_all(dir, ec);
    return 0;
}
